// The doubly linked list the engine's lists derive from: it links, counts, finds, reverses and
// deletes nodes; a derived list's node class carries the payload.
#pragma once

struct LISTNODE {
  virtual ~LISTNODE() = default;
  LISTNODE* Next = nullptr;
  LISTNODE* Prev = nullptr;
};

class LISTBASE {
 public:
  LISTBASE() = default;
  LISTBASE(const LISTBASE&) = delete;
  LISTBASE& operator=(const LISTBASE&) = delete;
  virtual void Clear();
  virtual void KeepFirst(int n);
  virtual void Reverse();
  virtual int GetTotalEntries() const;
  virtual ~LISTBASE();
  virtual void AddNode(LISTNODE* node);
  // Positions count from 1; any n below 2 gives the head.
  virtual LISTNODE* GetNode(int n) const;
  virtual LISTNODE* GetNextNode(LISTNODE* node) const;

  LISTNODE* GetHead() const { return Head; }
  LISTNODE* GetTail() const { return Tail; }

 protected:
  LISTNODE* Head = nullptr;
  LISTNODE* Tail = nullptr;
};
