// The merge of a module's smart-list builder file into a registered type's builder schema,
// and the two selection strings it builds from source elements: an element's attribute
// predicate ("[@a = 'x' and @b = 'y']", values between single quotes as they are) and its node path
// (its ancestors with their predicates, from the document element down).
//
// The documents are reached late-bound, as the host's XML documents are.
#pragma once

#include <string>

#include "com/variant.h"

namespace bvsdk {

// "" for an element without attributes; otherwise "[@name = 'value' and @name = 'value']"
// in document order, each value unchanged (one holding an apostrophe gives an invalid path).
std::string AttributePredicate(const com::Variant& element);
// "/" + each ancestor's name and predicate, from the document element down to the parent,
// then "/" + the element's own name when `includeSelf` (its own attributes never).
std::string NodePath(const com::Variant& element, bool includeSelf);

// Who merges, which decides how the groups and the lists' children move. A module's file
// appended to a type (AppendFile) gives the groups of every type the target already has, and
// every child node of a list moves. The smart list engine's merge of the types' documents into
// one (MergeTypes) takes only the first groups element of the source, and only child elements
// move: text between them stays in the source.
enum class MergeRules { AppendFile, MergeTypes };

// Merges `source` into `target` (see the folder's README for the steps). Answers false, after
// reporting the incompatible-versions message, when the target has no element like the
// source's document element; raises when the source has no document element, or when an
// element to be moved finds no place in the target (what was moved before stays moved).
bool MergeSchema(const com::Variant& target, const com::Variant& source, const std::string& moduleId,
                 const std::string& moduleDisplay, MergeRules rules = MergeRules::AppendFile);

inline constexpr const char* kIncompatibleSchemaMessage =
    "There was an error while trying to add schema.  This may be due to incompatible versions or a syntax error in "
    "a builder file";

}  // namespace bvsdk
