// The runtime's exception classes. Every error the runtime raises derives from Exception and
// carries a message meant for the user or the log.
#pragma once

#include <exception>
#include <string>

namespace kw {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

#define KW_EXCEPTION_CLASS(name, base) \
  class name : public base {           \
   public:                             \
    using base::base;                  \
  }

KW_EXCEPTION_CLASS(EConvertError, Exception);
KW_EXCEPTION_CLASS(EOutOfMemory, Exception);
KW_EXCEPTION_CLASS(EThread, Exception);
KW_EXCEPTION_CLASS(EListError, Exception);
KW_EXCEPTION_CLASS(EStringListError, Exception);
KW_EXCEPTION_CLASS(EStreamError, Exception);
KW_EXCEPTION_CLASS(EFileStreamError, EStreamError);
KW_EXCEPTION_CLASS(EFCreateError, EFileStreamError);
KW_EXCEPTION_CLASS(EFOpenError, EFileStreamError);
KW_EXCEPTION_CLASS(EReadError, EStreamError);
KW_EXCEPTION_CLASS(EWriteError, EStreamError);
KW_EXCEPTION_CLASS(EInOutError, Exception);

#undef KW_EXCEPTION_CLASS

}  // namespace kw
