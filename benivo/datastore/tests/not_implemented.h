// What a server document answers for the members that only a database file has (the
// database password and the table rename): the message box "Not implemented" without a
// title for each, nothing raised, whatever the document's state.
#pragma once

#include <gtest/gtest.h>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "host/Application.h"
#include "host/Shell.h"

namespace benivo::testds {

inline void ExpectFileOnlyMembersAnswerNotImplemented(const com::ComPtr<DocumentProvider>& doc,
                                                      const hostdouble::Application& app) {
  EXPECT_EQ(com::Get(doc, "ProtectedPassword").ToString(), "");
  EXPECT_TRUE(com::Call(doc, "ClearPassword", "x").IsEmpty());
  EXPECT_TRUE(com::Call(doc, "ChangePassword", "x", "Secret1", "Secret1", "", true).IsEmpty());
  EXPECT_NO_THROW(com::Call(doc, "RenameTable", "donor_a", "donor_b"));
  ASSERT_EQ(app.shell->messageBoxes.size(), 4u);
  for (const auto& box : app.shell->messageBoxes) {
    EXPECT_EQ(box.message, "Not implemented");
    EXPECT_EQ(box.title, "");
  }
  EXPECT_TRUE(app.shell->errors.empty());
}

}  // namespace benivo::testds
