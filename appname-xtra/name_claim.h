#pragma once
// The Windows side of `SetApplicationName`, kept apart so the rest builds natively.
namespace kx {

// Creates the named mutex, owned by the calling thread. Null when the name exists already
// (any process's handle, this one's included) or cannot be created; a handle that came
// back for an existing name is closed again, leaving the other holder's mutex alone.
void* ClaimName(const char* name);
// Closes the handle; the name disappears once no process holds one.
void CloseName(void* handle);

}  // namespace kx
