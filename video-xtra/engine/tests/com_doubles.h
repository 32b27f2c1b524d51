/*
 * Turns one method list per interface into test classes by macro expansion. An automation
 * interface's list begins with the shared IDispatch rows and then adds its own; KX_COM_DOUBLES
 * expands a list twice, once through the stub generator and once through the forwarding one. A
 * call into a stub ends there with a failure code, while a call into a forwarder goes on to the
 * wrapped object and brings its result and out values back unchanged. The lists and generators
 * must be defined before the invocations near the end, and the generators are undefined after
 * them.
 */
#pragma once
// Bases for the engine tests' COM doubles, one pair per DirectShow interface the engine uses:
//   <Interface>Stub     answers E_NOTIMPL to every method after IUnknown; a fake derives from it
//                       and keeps only the methods it records (and its own IUnknown).
//   <Interface>Forward  hands every method to a wrapped object; a wrapper derives from it and
//                       keeps only the methods it watches. It counts its own references and
//                       holds one on the wrapped object until its last reference goes.
// Each interface's methods are listed once, as X(name, parameters, arguments), and both bases
// are made from that list.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include "scoped_win.h"

namespace kx::engine::test {

// Each row is a bare name and two parenthesised groups, and the parentheses keep the commas inside
// a group from splitting it into more macro arguments: GetTypeInfo has three parameters, yet X
// still receives exactly three arguments. The letters in the last group must repeat the declared
// ones in the same order, because the forwarder passes them on by position; two swapped letters of
// the same type would still compile.
#define KX_IDISPATCH_METHODS(X)                                                            \
  X(GetTypeInfoCount, (UINT * a), (a))                                                     \
  X(GetTypeInfo, (UINT a, LCID b, ITypeInfo * *c), (a, b, c))                              \
  X(GetIDsOfNames, (REFIID a, LPOLESTR * b, UINT c, LCID d, DISPID * e), (a, b, c, d, e))  \
  X(Invoke,                                                                                \
    (DISPID a, REFIID b, LCID c, WORD d, DISPPARAMS * e, VARIANT * f, EXCEPINFO * g,       \
     UINT * h),                                                                            \
    (a, b, c, d, e, f, g, h))

// Some names here also occur in IBaseFilter and IGraphBuilder with other types: this GetState
// takes a LONG timeout and an OAFilterState, and this RenderFile takes a single BSTR. Rows
// therefore cannot be copied between lists by name alone; the override in both generators makes
// the compiler reject a row whose types do not match the interface. A method without parameters
// still needs two empty groups, as Run has, so that it expands to a declaration and a call.
#define KX_IMEDIACONTROL_METHODS(X)                                  \
  KX_IDISPATCH_METHODS(X)                                            \
  X(Run, (), ())                                                     \
  X(Pause, (), ())                                                   \
  X(Stop, (), ())                                                    \
  X(GetState, (LONG a, OAFilterState * b), (a, b))                   \
  X(RenderFile, (BSTR a), (a))                                       \
  X(AddSourceFilter, (BSTR a, IDispatch * *b), (a, b))               \
  X(get_FilterCollection, (IDispatch * *a), (a))                     \
  X(get_RegFilterCollection, (IDispatch * *a), (a))                  \
  X(StopWhenReady, (), ())

// REFTIME is a double counting seconds, unlike the 100 ns integers of REFERENCE_TIME in the filter
// and pin lists, so the two kinds of time must not be mixed in an override. The put rows take
// their value directly and the get rows write through a pointer, which a stub leaves untouched
// when it fails.
#define KX_IMEDIAPOSITION_METHODS(X)                   \
  KX_IDISPATCH_METHODS(X)                              \
  X(get_Duration, (REFTIME * a), (a))                  \
  X(put_CurrentPosition, (REFTIME a), (a))             \
  X(get_CurrentPosition, (REFTIME * a), (a))           \
  X(get_StopTime, (REFTIME * a), (a))                  \
  X(put_StopTime, (REFTIME a), (a))                    \
  X(get_PrerollTime, (REFTIME * a), (a))               \
  X(put_PrerollTime, (REFTIME a), (a))                 \
  X(put_Rate, (double a), (a))                         \
  X(get_Rate, (double* a), (a))                        \
  X(CanSeekForward, (LONG * a), (a))                   \
  X(CanSeekBackward, (LONG * a), (a))

// GetEvent and FreeEventParams form a pair: the code and both parameters that the first hands out
// go back to the second. The parameters are LONG_PTR because some events carry pointers in them,
// which a LONG would cut short in a 64-bit build. The last three rows are what IMediaEventEx adds
// to IMediaEvent; without the inherited rows as well, the generated classes would stay abstract in
// those methods.
#define KX_IMEDIAEVENTEX_METHODS(X)                                                  \
  KX_IDISPATCH_METHODS(X)                                                            \
  X(GetEventHandle, (OAEVENT * a), (a))                                              \
  X(GetEvent, (LONG * a, LONG_PTR * b, LONG_PTR * c, LONG d), (a, b, c, d))          \
  X(WaitForCompletion, (LONG a, LONG * b), (a, b))                                   \
  X(CancelDefaultHandling, (LONG a), (a))                                            \
  X(RestoreDefaultHandling, (LONG a), (a))                                           \
  X(FreeEventParams, (LONG a, LONG_PTR b, LONG_PTR c), (a, b, c))                    \
  X(SetNotifyWindow, (OAHWND a, LONG b, LONG_PTR c), (a, b, c))                      \
  X(SetNotifyFlags, (LONG a), (a))                                                   \
  X(GetNotifyFlags, (LONG * a), (a))

// Window handles travel as OAHWND, an integer as wide as a pointer, so an override casts before
// using one as an HWND. The flags are LONG automation booleans, where true is -1 and not 1.
// SetWindowPosition takes left, top, width and height, not right and bottom edges: a window from
// 10 to 330 across is passed as left 10, width 320.
#define KX_IVIDEOWINDOW_METHODS(X)                                                   \
  KX_IDISPATCH_METHODS(X)                                                            \
  X(put_Caption, (BSTR a), (a))                                                      \
  X(get_Caption, (BSTR * a), (a))                                                    \
  X(put_WindowStyle, (LONG a), (a))                                                  \
  X(get_WindowStyle, (LONG * a), (a))                                                \
  X(put_WindowStyleEx, (LONG a), (a))                                                \
  X(get_WindowStyleEx, (LONG * a), (a))                                              \
  X(put_AutoShow, (LONG a), (a))                                                     \
  X(get_AutoShow, (LONG * a), (a))                                                   \
  X(put_WindowState, (LONG a), (a))                                                  \
  X(get_WindowState, (LONG * a), (a))                                                \
  X(put_BackgroundPalette, (LONG a), (a))                                            \
  X(get_BackgroundPalette, (LONG * a), (a))                                          \
  X(put_Visible, (LONG a), (a))                                                      \
  X(get_Visible, (LONG * a), (a))                                                    \
  X(put_Left, (LONG a), (a))                                                         \
  X(get_Left, (LONG * a), (a))                                                       \
  X(put_Width, (LONG a), (a))                                                        \
  X(get_Width, (LONG * a), (a))                                                      \
  X(put_Top, (LONG a), (a))                                                          \
  X(get_Top, (LONG * a), (a))                                                        \
  X(put_Height, (LONG a), (a))                                                       \
  X(get_Height, (LONG * a), (a))                                                     \
  X(put_Owner, (OAHWND a), (a))                                                      \
  X(get_Owner, (OAHWND * a), (a))                                                    \
  X(put_MessageDrain, (OAHWND a), (a))                                               \
  X(get_MessageDrain, (OAHWND * a), (a))                                             \
  X(get_BorderColor, (LONG * a), (a))                                                \
  X(put_BorderColor, (LONG a), (a))                                                  \
  X(get_FullScreenMode, (LONG * a), (a))                                             \
  X(put_FullScreenMode, (LONG a), (a))                                               \
  X(SetWindowForeground, (LONG a), (a))                                              \
  X(NotifyOwnerMessage, (OAHWND a, LONG b, LONG_PTR c, LONG_PTR d), (a, b, c, d))    \
  X(SetWindowPosition, (LONG a, LONG b, LONG c, LONG d), (a, b, c, d))               \
  X(GetWindowPosition, (LONG * a, LONG * b, LONG * c, LONG * d), (a, b, c, d))       \
  X(GetMinIdealImageSize, (LONG * a, LONG * b), (a, b))                              \
  X(GetMaxIdealImageSize, (LONG * a, LONG * b), (a, b))                              \
  X(GetRestorePosition, (LONG * a, LONG * b, LONG * c, LONG * d), (a, b, c, d))      \
  X(HideCursor, (LONG a), (a))                                                       \
  X(IsCursorHidden, (LONG * a), (a))

// The source and destination rectangles can be set edge by edge or in one call, and these are
// separate methods: a fake that records only SetSourcePosition does not see a put_SourceLeft,
// which still fails from the stub. GetCurrentImage takes its buffer as LONG pointers although the
// content is a bitmap, and its first argument holds the buffer's size in bytes. The two
// IsUsingDefault rows answer through the HRESULT alone, so a stub's E_NOTIMPL is neither their yes
// nor their no.
#define KX_IBASICVIDEO_METHODS(X)                                                    \
  KX_IDISPATCH_METHODS(X)                                                            \
  X(get_AvgTimePerFrame, (REFTIME * a), (a))                                         \
  X(get_BitRate, (LONG * a), (a))                                                    \
  X(get_BitErrorRate, (LONG * a), (a))                                               \
  X(get_VideoWidth, (LONG * a), (a))                                                 \
  X(get_VideoHeight, (LONG * a), (a))                                                \
  X(put_SourceLeft, (LONG a), (a))                                                   \
  X(get_SourceLeft, (LONG * a), (a))                                                 \
  X(put_SourceWidth, (LONG a), (a))                                                  \
  X(get_SourceWidth, (LONG * a), (a))                                                \
  X(put_SourceTop, (LONG a), (a))                                                    \
  X(get_SourceTop, (LONG * a), (a))                                                  \
  X(put_SourceHeight, (LONG a), (a))                                                 \
  X(get_SourceHeight, (LONG * a), (a))                                               \
  X(put_DestinationLeft, (LONG a), (a))                                              \
  X(get_DestinationLeft, (LONG * a), (a))                                            \
  X(put_DestinationWidth, (LONG a), (a))                                             \
  X(get_DestinationWidth, (LONG * a), (a))                                           \
  X(put_DestinationTop, (LONG a), (a))                                               \
  X(get_DestinationTop, (LONG * a), (a))                                             \
  X(put_DestinationHeight, (LONG a), (a))                                            \
  X(get_DestinationHeight, (LONG * a), (a))                                          \
  X(SetSourcePosition, (LONG a, LONG b, LONG c, LONG d), (a, b, c, d))               \
  X(GetSourcePosition, (LONG * a, LONG * b, LONG * c, LONG * d), (a, b, c, d))       \
  X(SetDefaultSourcePosition, (), ())                                                \
  X(SetDestinationPosition, (LONG a, LONG b, LONG c, LONG d), (a, b, c, d))          \
  X(GetDestinationPosition, (LONG * a, LONG * b, LONG * c, LONG * d), (a, b, c, d))  \
  X(SetDefaultDestinationPosition, (), ())                                           \
  X(GetVideoSize, (LONG * a, LONG * b), (a, b))                                      \
  X(GetVideoPaletteEntries, (LONG a, LONG b, LONG * c, LONG * d), (a, b, c, d))      \
  X(GetCurrentImage, (LONG * a, LONG * b), (a, b))                                   \
  X(IsUsingDefaultSource, (), ())                                                    \
  X(IsUsingDefaultDestination, (), ())

// Volume is an attenuation in hundredths of a decibel, from 0 for full down to -10000 for silence,
// and balance runs from -10000 to 10000 around 0. The doubles neither check nor clamp these
// ranges, so a value out of range reaches a recording override or the wrapped object just as the
// engine sent it.
#define KX_IBASICAUDIO_METHODS(X) \
  KX_IDISPATCH_METHODS(X)         \
  X(put_Volume, (LONG a), (a))    \
  X(get_Volume, (LONG * a), (a))  \
  X(put_Balance, (LONG a), (a))   \
  X(get_Balance, (LONG * a), (a))

// IBaseFilter is no automation interface, so the IDispatch rows are left out. GetClassID comes
// from IPersist, the rows from Stop to GetSyncSource from IMediaFilter, and the rest from
// IBaseFilter itself; all of them have to be here because one class implements the whole chain.
// Run takes the stream's start time on the reference clock, where IMediaControl's Run takes
// nothing.
#define KX_IBASEFILTER_METHODS(X)                                 \
  X(GetClassID, (CLSID * a), (a))                                 \
  X(Stop, (), ())                                                 \
  X(Pause, (), ())                                                \
  X(Run, (REFERENCE_TIME a), (a))                                 \
  X(GetState, (DWORD a, FILTER_STATE * b), (a, b))                \
  X(SetSyncSource, (IReferenceClock * a), (a))                    \
  X(GetSyncSource, (IReferenceClock * *a), (a))                   \
  X(EnumPins, (IEnumPins * *a), (a))                              \
  X(FindPin, (LPCWSTR a, IPin * *b), (a, b))                      \
  X(QueryFilterInfo, (FILTER_INFO * a), (a))                      \
  X(JoinFilterGraph, (IFilterGraph * a, LPCWSTR b), (a, b))       \
  X(QueryVendorInfo, (LPWSTR * a), (a))

// The media types offered for a connection are pointers to const, while ConnectionMediaType fills
// in a structure of the caller's; dropping a const from a row would make it a different signature
// and the override would not compile. ConnectedTo hands out a referenced peer, so a double that
// answers it must call AddRef before it returns success.
#define KX_IPIN_METHODS(X)                                                           \
  X(Connect, (IPin * a, const AM_MEDIA_TYPE* b), (a, b))                             \
  X(ReceiveConnection, (IPin * a, const AM_MEDIA_TYPE* b), (a, b))                   \
  X(Disconnect, (), ())                                                              \
  X(ConnectedTo, (IPin * *a), (a))                                                   \
  X(ConnectionMediaType, (AM_MEDIA_TYPE * a), (a))                                   \
  X(QueryPinInfo, (PIN_INFO * a), (a))                                               \
  X(QueryDirection, (PIN_DIRECTION * a), (a))                                        \
  X(QueryId, (LPWSTR * a), (a))                                                      \
  X(QueryAccept, (const AM_MEDIA_TYPE* a), (a))                                      \
  X(EnumMediaTypes, (IEnumMediaTypes * *a), (a))                                     \
  X(QueryInternalConnections, (IPin * *a, ULONG * b), (a, b))                        \
  X(EndOfStream, (), ())                                                             \
  X(BeginFlush, (), ())                                                              \
  X(EndFlush, (), ())                                                                \
  X(NewSegment, (REFERENCE_TIME a, REFERENCE_TIME b, double c), (a, b, c))

// Next takes the wanted number, an array for the pins and an optional count of those delivered. A
// caller may pass null for that count when it asks for one pin, as AnyPinConnected does, so an
// override has to test the pointer before writing. The pins delivered carry a reference that the
// caller releases.
#define KX_IENUMPINS_METHODS(X)                        \
  X(Next, (ULONG a, IPin * *b, ULONG * c), (a, b, c))  \
  X(Skip, (ULONG a), (a))                              \
  X(Reset, (), ())                                     \
  X(Clone, (IEnumPins * *a), (a))

// The rows up to SetDefaultSyncSource come from IFilterGraph and the others from IGraphBuilder.
// Disconnect here names the pin to disconnect, whereas the pin's own method of that name has no
// argument. The strings are plain LPCWSTR rather than BSTR, so this RenderFile shares nothing with
// IMediaControl's beyond its name.
#define KX_IGRAPHBUILDER_METHODS(X)                                               \
  X(AddFilter, (IBaseFilter * a, LPCWSTR b), (a, b))                              \
  X(RemoveFilter, (IBaseFilter * a), (a))                                         \
  X(EnumFilters, (IEnumFilters * *a), (a))                                        \
  X(FindFilterByName, (LPCWSTR a, IBaseFilter * *b), (a, b))                      \
  X(ConnectDirect, (IPin * a, IPin * b, const AM_MEDIA_TYPE* c), (a, b, c))       \
  X(Reconnect, (IPin * a), (a))                                                   \
  X(Disconnect, (IPin * a), (a))                                                  \
  X(SetDefaultSyncSource, (), ())                                                 \
  X(Connect, (IPin * a, IPin * b), (a, b))                                        \
  X(Render, (IPin * a), (a))                                                      \
  X(RenderFile, (LPCWSTR a, LPCWSTR b), (a, b))                                   \
  X(AddSourceFilter, (LPCWSTR a, LPCWSTR b, IBaseFilter * *c), (a, b, c))         \
  X(SetLogFile, (DWORD_PTR a), (a))                                               \
  X(Abort, (), ())                                                                \
  X(ShouldOperationContinue, (), ())

// Uses up a stub's parameters so that the compiler does not warn about them. It takes constant
// references, so nothing is copied, and its pack may be empty, which lets a method without
// parameters expand to a plain call with no arguments.
template <typename... T>
void Unused(const T&...) {}

// The parenthesised argument group is pasted straight behind the function name, so GetState in a
// stub becomes a call of Unused with a and b, followed by the return. E_NOTIMPL is a failure code:
// an engine call that a fake does not expect takes the caller's error path instead of passing
// unnoticed, and the out parameters keep whatever they held.
#define KX_STUB_METHOD(name, parameters, arguments) \
  HRESULT STDMETHODCALLTYPE name parameters override { \
    Unused arguments;                                  \
    return E_NOTIMPL;                                  \
  }
// Works like the stub generator, but the argument group becomes the argument list of a call on the
// wrapped object, so the HRESULT and the values written through out pointers are the real ones. A
// wrapper that overrides a method to watch it has to make this call itself, through inner(), if
// the real object is still to act.
#define KX_FORWARD_METHOD(name, parameters, arguments) \
  HRESULT STDMETHODCALLTYPE name parameters override { return inner_->name arguments; }

// The stub leaves IUnknown open, so it cannot be instantiated until a derived fake supplies those
// three methods. The forwarder starts at one reference, which belongs to whoever created it with
// new; it must live on the heap, because the last Release deletes it. The count is copied before
// that, since refs_ is gone after the delete, and the virtual destructor lets a derived wrapper be
// destroyed in full before the wrapped object is released. The constructor and destructor accept
// null, but the forwarded methods need a wrapped object.
#define KX_COM_DOUBLES(Interface, METHODS)                                               \
  struct Interface##Stub : Interface {                                                   \
    METHODS(KX_STUB_METHOD)                                                              \
  };                                                                                     \
  class Interface##Forward : public Interface {                                          \
  public:                                                                                \
    explicit Interface##Forward(Interface* inner) : inner_(inner) {                      \
      if (inner_) inner_->AddRef();                                                      \
    }                                                                                    \
    virtual ~Interface##Forward() {                                                      \
      if (inner_) inner_->Release();                                                     \
    }                                                                                    \
    Interface##Forward(const Interface##Forward&) = delete;                              \
    Interface##Forward& operator=(const Interface##Forward&) = delete;                   \
    /* Other interfaces come from the wrapped object itself, unwatched. */               \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {          \
      return inner_->QueryInterface(iid, out);                                           \
    }                                                                                    \
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }    \
    ULONG STDMETHODCALLTYPE Release() override {                                         \
      const LONG left = --refs_;                                                         \
      if (left == 0) delete this;                                                        \
      return static_cast<ULONG>(left);                                                   \
    }                                                                                    \
    METHODS(KX_FORWARD_METHOD)                                                           \
                                                                                         \
  protected:                                                                             \
    Interface* inner() const { return inner_; }                                          \
                                                                                         \
  private:                                                                               \
    Interface* inner_;                                                                   \
    LONG refs_ = 1;                                                                      \
  };

// Each line defines two classes, here IMediaControlStub and IMediaControlForward. To double
// another interface, write its method list above and add a line before the generators are
// undefined. The pasted names need an unqualified interface name, and the list has to cover its
// inherited methods after IUnknown.
KX_COM_DOUBLES(IMediaControl, KX_IMEDIACONTROL_METHODS)
KX_COM_DOUBLES(IMediaPosition, KX_IMEDIAPOSITION_METHODS)
KX_COM_DOUBLES(IMediaEventEx, KX_IMEDIAEVENTEX_METHODS)
KX_COM_DOUBLES(IVideoWindow, KX_IVIDEOWINDOW_METHODS)
KX_COM_DOUBLES(IBasicVideo, KX_IBASICVIDEO_METHODS)
KX_COM_DOUBLES(IBasicAudio, KX_IBASICAUDIO_METHODS)
KX_COM_DOUBLES(IBaseFilter, KX_IBASEFILTER_METHODS)
KX_COM_DOUBLES(IPin, KX_IPIN_METHODS)
KX_COM_DOUBLES(IEnumPins, KX_IENUMPINS_METHODS)
KX_COM_DOUBLES(IGraphBuilder, KX_IGRAPHBUILDER_METHODS)

#undef KX_COM_DOUBLES
#undef KX_FORWARD_METHOD
#undef KX_STUB_METHOD

}  // namespace kx::engine::test
