// A result set: one entry per matching record with its hits and score; combined by sorting and
// binary search, scored per term, and turned into result tables.
#pragma once

#include <vector>

#include "idb/QueryObj.h"
#include "idb/Record.h"

class IRSET : public QUERYOPERAND {
 public:
  explicit IRSET(IDBOBJ* db);
  int GetOperandType() const override { return 2; }
  QUERYOBJ* Duplicate() const override;
  // Starts over as a new set for the other's database (capacity 1000, the new set's score range)
  // and adds the other's entries as AddEntry does without hits: one record's entries are merged.
  // The other's attributes are not copied.
  QUERYOBJ* CopyFrom(const QUERYOBJ& other) override;
  int GetTotalEntries() const override { return static_cast<int>(Entries.size()); }
  void GetEntry(int i, IRSETENTRY* out) const override;
  void Or(QUERYOBJ* other) override;
  void And(QUERYOBJ* other) override;
  void AndNot(QUERYOBJ* other) override;
  void SetDbPtr(IDBOBJ* db) override { Db = db; }
  IDBOBJ* GetDbPtr() const override { return Db; }

  void AppendEntry(const IRSETENTRY& entry);
  void AddEntry(const IRSETENTRY& entry, int addHits);
  void Append(QUERYOBJ* other);
  void MergeDuplicates(int addHits);
  void SortByIndex();
  void SortByScore();
  void ComputeScores(int weight);
  void Resize(int n);
  void Grow() { Resize(2 * GetTotalEntries()); }
  void ShrinkToFit() { Resize(GetTotalEntries()); }
  std::vector<IRSETENTRY> TakeEntries();
  double GetMaxScore() const { return MaxScore; }
  double GetMinScore() const { return MinScore; }
  int GetTotalHits() const;
  int GetCapacity() const { return Capacity; }
  void SetDbIndex(int index);
  void SetDocumentTable(MDT* mdt);
  RESULTTABLE* MakeResultTable() const;
  RESULTTABLE* MakeResultTable(int start, int end) const;
  void FillResults(int start, int end, RESULTTABLE* table) const;
  void Dump() const;

 private:
  void Widen(double score);
  const IRSETENTRY* FindByIndex(int mdtIndex) const;
  IRSETENTRY* FindByIndex(int mdtIndex);

  std::vector<IRSETENTRY> Entries;
  int Capacity = 1000;
  IDBOBJ* Db;
  int SortedByScore = 0;
  double MaxScore = 0.0;
  double MinScore = 999999.0;
};
