// A query in reverse Polish order is a stack of these objects: terms with their attributes,
// operators, and result sets pushed back as computed operands.
#pragma once

#include "idb/FieldTable.h"
#include "idb/String.h"

// Only pointers to these are needed here, so their headers stay out.
class IDBOBJ;
class MDT;

class IRSETENTRY {
 public:
  void SetMdtIndex(int v) { MdtIndex = v; }
  int GetMdtIndex() const { return MdtIndex; }
  void SetHitCount(int v) { HitCount = v; }
  int GetHitCount() const { return HitCount; }
  void IncHitCount() { ++HitCount; }
  void IncHitCount(int n) { HitCount += n; }
  void SetScore(double v) { Score = v; }
  double GetScore() const { return Score; }
  void IncScore(double v) { Score += v; }
  void SetDbIndex(int v) { DbIndex = v; }
  int GetDbIndex() const { return DbIndex; }
  void SetMdt(MDT* v) { Mdt = v; }
  MDT* GetMdt() const { return Mdt; }

 private:
  int MdtIndex = 0;
  int HitCount = 0;
  double Score = 0.0;
  int DbIndex = 0;
  // Not owned: copies of an entry share this pointer, and nothing here deletes it.
  MDT* Mdt = nullptr;
};

// Common interface that lets one stack hold operators, terms and result sets. Setters and getters
// that do not apply to a kind have harmless defaults, so callers need no cast.
class QUERYOBJ {
 public:
  QUERYOBJ() = default;
  // A plain copy would also copy the stack link; Duplicate makes an unlinked one instead.
  QUERYOBJ(const QUERYOBJ&) = delete;
  QUERYOBJ& operator=(const QUERYOBJ&) = delete;
  // 1 for an operand, 2 for an operator.
  virtual int GetObjectType() const = 0;
  // 0 for an operator, 1 for a term, 2 for a result set.
  virtual int GetOperandType() const = 0;
  virtual QUERYOBJ* Duplicate() const = 0;
  virtual QUERYOBJ* CopyFrom(const QUERYOBJ& other) = 0;
  virtual void SetAttributes(const ATTRIBUTELIST& attributes) {}
  virtual void GetAttributes(ATTRIBUTELIST* out) const {}
  virtual void SetTerm(const STRING& term) {}
  // The default leaves out untouched, so a QUERYTERM copied from an object without a term keeps
  // its own.
  virtual void GetTerm(STRING* out) const {}
  virtual void SetOperatorType(int type) {}
  virtual int GetOperatorType() const { return 0; }
  virtual int GetTotalEntries() const { return 0; }
  virtual void GetEntry(int i, IRSETENTRY* out) const {}
  virtual void Or(QUERYOBJ* other) {}
  virtual void And(QUERYOBJ* other) {}
  virtual void AndNot(QUERYOBJ* other) {}
  virtual void IgnoreValue(int) {}
  virtual void SetDbPtr(IDBOBJ* db) {}
  virtual IDBOBJ* GetDbPtr() const { return nullptr; }
  // Must be virtual, as the stack deletes objects through this base type.
  virtual ~QUERYOBJ() = default;

  void SetNext(QUERYOBJ* next) { Next = next; }
  QUERYOBJ* GetNext() const { return Next; }

 private:
  // The link is part of the object, so an object can be on one stack at a time.
  QUERYOBJ* Next = nullptr;
};

class QUERYOPERATOR : public QUERYOBJ {
 public:
  int GetObjectType() const override { return 2; }
  int GetOperandType() const override { return 0; }
  QUERYOBJ* Duplicate() const override;
  QUERYOBJ* CopyFrom(const QUERYOBJ& other) override;
  void SetOperatorType(int type) override { OperatorType = type; }
  int GetOperatorType() const override { return OperatorType; }

 private:
  int OperatorType = 0;
};

// Holds the attributes that operands share; derived classes extend CopyFrom to add their own data.
class QUERYOPERAND : public QUERYOBJ {
 public:
  int GetObjectType() const override { return 1; }
  QUERYOBJ* CopyFrom(const QUERYOBJ& other) override;
  void SetAttributes(const ATTRIBUTELIST& attributes) override { Attributes = attributes; }
  void GetAttributes(ATTRIBUTELIST* out) const override { *out = Attributes; }

 protected:
  ATTRIBUTELIST Attributes;
};

class QUERYTERMBASE : public QUERYOPERAND {
 public:
  int GetOperandType() const override { return 1; }
};

class QUERYTERM : public QUERYTERMBASE {
 public:
  QUERYOBJ* Duplicate() const override;
  QUERYOBJ* CopyFrom(const QUERYOBJ& other) override;
  void SetTerm(const STRING& term) override { Term = term; }
  void GetTerm(STRING* out) const override { *out = Term; }

 private:
  STRING Term{""};
};

// A last-in, first-out stack that owns its objects. Assignment duplicates every object, so two
// stacks never share one.
class QUERYSTACK {
 public:
  QUERYSTACK() = default;
  QUERYSTACK(const QUERYSTACK&) = delete;
  QUERYSTACK& operator=(const QUERYSTACK& other);
  ~QUERYSTACK();
  // Stores a duplicate, so the caller keeps its own object.
  void Push(const QUERYOBJ* object) { PushObject(object->Duplicate()); }
  void PushObject(QUERYOBJ* object);
  // Hands ownership to the caller, with the link cleared. An empty stack gives null both ways, and
  // out itself may be null.
  QUERYOBJ* Pop(QUERYOBJ** out);
  void Reverse();

 private:
  QUERYOBJ* Top = nullptr;
};
