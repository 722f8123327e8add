// The roots of the class tree: TObject (a polymorphic base) and TPersistent (copyable state
// through Assign).
#pragma once

#include <string>

namespace kw {

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The dynamic class's name without its namespace, e.g. "TStringList".
  std::string ClassName() const;
};

class TPersistent : public TObject {
 public:
  // Copies source into this object: source.AssignTo(*this) unless a subclass knows the
  // source's class. Raises EConvertError "Cannot assign a X to a Y" when neither does.
  virtual void Assign(const TPersistent& source);

 protected:
  virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace kw
