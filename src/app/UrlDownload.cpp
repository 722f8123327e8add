#include "app/UrlDownload.h"

#include <urlmon.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kw {

namespace {

using Microsoft::WRL::ComPtr;

// The bind's status callback. It asks for a fresh copy from the server and records the HTTP status
// of the answer. It is bound directly to the moniker, not passed through URLOpenBlockingStreamA:
// that wrapper answers only for IBindStatusCallback, so the system never finds IHttpNegotiate on
// it and the status is lost (an error page then reads like the document).
class TDownloadCallback final : public IBindStatusCallback, public IHttpNegotiate {
 public:
  DWORD HttpStatus() const { return status_; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBindStatusCallback)
      *object = static_cast<IBindStatusCallback*>(this);
    else if (riid == IID_IHttpNegotiate)
      *object = static_cast<IHttpNegotiate*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;  // COM ownership: the last reference frees the object
    return left;
  }

  // IBindStatusCallback
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO* info) override {
    if (!flags || !info) return E_INVALIDARG;
    // A banner that is refreshed must never come out of the cache.
    *flags = BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE;
    const DWORD size = info->cbSize;
    std::memset(info, 0, std::min<DWORD>(size, sizeof(BINDINFO)));
    info->cbSize = size;
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  // IHttpNegotiate
  HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* extraHeaders) override {
    if (extraHeaders) *extraHeaders = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* extraHeaders) override {
    status_ = status;
    if (extraHeaders) *extraHeaders = nullptr;
    return S_OK;
  }

 private:
  ~TDownloadCallback() = default;

  LONG references_ = 1;
  DWORD status_ = 0;
};

std::wstring Widen(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Reads the stream to its end into body; E_OUTOFMEMORY past maxBytes.
HRESULT ReadAll(IStream* stream, std::size_t maxBytes, std::string& body) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(block.data(), static_cast<ULONG>(block.size()), &got);
    if (FAILED(hr)) return hr;
    if (body.size() + got > maxBytes) return E_OUTOFMEMORY;
    body.append(block.data(), got);
    if (hr == S_FALSE || got == 0) return S_OK;
  }
}

}  // namespace

TUrlDownload DownloadUrl(const std::string& url, std::size_t maxBytes) {
  TUrlDownload download;
  ComPtr<TDownloadCallback> callback;
  callback.Attach(new TDownloadCallback);
  ComPtr<IMoniker> moniker;
  ComPtr<IBindCtx> context;
  ComPtr<IStream> stream;
  HRESULT hr = CreateURLMonikerEx(nullptr, Widen(url).c_str(), &moniker, URL_MK_UNIFORM);
  if (SUCCEEDED(hr)) hr = CreateAsyncBindCtx(0, callback.Get(), nullptr, &context);
  // Without BINDF_ASYNCHRONOUS the bind blocks, and the stream's reads wait for the data.
  if (SUCCEEDED(hr)) hr = moniker->BindToStorage(context.Get(), nullptr, IID_IStream, &stream);
  if (SUCCEEDED(hr) && !stream) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = ReadAll(stream.Get(), maxBytes, download.Body);
  download.Result = SUCCEEDED(hr) ? S_OK : hr;
  download.HttpStatus = callback->HttpStatus();
  return download;
}

}  // namespace kw
