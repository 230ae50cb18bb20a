// The orders of the simple lists' interfaces. Late binders that cache member numbers rely on
// them, and the kinds differ: a class has its user data after its state, the other kinds after
// their errors; flat kinds have no parent, children or level of their own; the message, sales
// representative and to-do lists start with their errors, the template list has no add.
#pragma once

#include <string_view>

#include "com/dispatch.h"

namespace tandrel {

enum class SimpleListOrder {
  ClassElement,
  TreeElement,      // customer, job and vendor types
  FlatElement,      // ship and payment methods, customer messages
  SalesRepElement,
  ToDoElement,
  TemplateElement,
  ClassesList,      // the class list and those that share its order
  MessagesList,     // customer messages and sales representatives
  ToDoListList,
  TemplatesList,
};

// `all`'s members, those of the kind's interface first in its order, then the rest.
com::DispatchTable SimpleListInOrder(std::string_view className, const com::DispatchTable& all, SimpleListOrder order);

}  // namespace tandrel
