// LoadLibrary and GetProcAddress by absolute path.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

#include "win/library.h"

namespace {

// Loads a shared library by absolute path, finds a procedure in it and frees it, then checks the
// refusals and the error codes they leave. The path comes from asking dladdr which file holds the
// program's own cosine, so no system folder is written into the test.
TEST(Library, LoadsByAbsolutePathAndFindsProcedures) {
  Dl_info info{};
  // The declared pointer type picks the double overload of std::cos, whose address could not be
  // taken otherwise.
  double (*cosine)(double) = &std::cos;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(cosine), &info), 0);
  std::string path = info.dli_fname;
  ASSERT_EQ(path.front(), '/');

  win::HMODULE module = win::LoadLibrary(path);
  ASSERT_NE(module, nullptr) << win::GetLibraryErrorText();
  // A second load answers the same module but counts as a load of its own, hence the two
  // FreeLibrary calls below.
  EXPECT_EQ(win::LoadLibrary(path), module);
  auto fn = reinterpret_cast<double (*)(double)>(win::GetProcAddress(module, "cos"));
  ASSERT_NE(fn, nullptr);
  EXPECT_DOUBLE_EQ(fn(0.0), 1.0);

  EXPECT_EQ(win::GetProcAddress(module, "no_such_procedure_here"), nullptr);
  EXPECT_EQ(win::GetLastError(), static_cast<win::DWORD>(win::ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(win::FreeLibrary(module));
  EXPECT_TRUE(win::FreeLibrary(module));
}

TEST(Library, RefusesARelativeOrMissingPath) {
  // The bare name is one the system loader could find by its search path; here it is refused for
  // not being absolute.
  for (const char* path : {"libm.so.6", "", "/no/such/folder/libnothing.so"}) {
    EXPECT_EQ(win::LoadLibrary(path), nullptr) << path;
    EXPECT_EQ(win::GetLastError(), static_cast<win::DWORD>(win::ERROR_MOD_NOT_FOUND)) << path;
    EXPECT_FALSE(win::GetLibraryErrorText().empty()) << path;
  }
  EXPECT_EQ(win::GetProcAddress(nullptr, "cos"), nullptr);
  EXPECT_FALSE(win::FreeLibrary(nullptr));
}

}  // namespace
