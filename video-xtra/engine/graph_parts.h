#pragma once
// Pieces shared by every graph the engine builds: the player's own and the capture's.
#include <windows.h>

#include "dshow_ids.h"

template <typename T>
void ReleaseAndClear(T*& pointer) {
  if (pointer) {
    pointer->Release();
    pointer = nullptr;
  }
}

// Offered to every graph before RenderFile, which tries the filters already present first,
// so MPEG streams reach these decoders before any other.
struct DecoderRow {
  const GUID* clsid;
  const wchar_t* name;
};
inline constexpr DecoderRow kDecoders[] = {
    {&dshow_ids::kClsidMpegVideoDecoder, L"Mpeg video decoder"},
    {&dshow_ids::kClsidMpegAudioDecoder, L"Mpeg audio decoder"},
};
