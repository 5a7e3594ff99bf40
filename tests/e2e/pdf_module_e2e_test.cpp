// The PDF renderer is a module korven loads the first time it makes a PDF: a session that
// makes none never maps cairo, Pango, fontconfig, FreeType or the X11 libraries; one that
// makes a PDF finds the module beside the built program and in an installed tree; without
// the module a PDF gives a clear message and the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "e2e/process.hpp"
#include "print/poppler.hpp"

namespace kv::e2e {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace pdf = print::test;

// The libraries of PDF output, as their files begin.
const char* const kPdfLibraries[] = {"libcairo", "libpango", "libharfbuzz", "libfontconfig", "libfreetype",
                                     "libX11", "libxcb", "libXrender", "libglib", "libpixman"};

class PdfModule : public CatalogueE2E {
 protected:
  void catalogue() {
    ASSERT_TRUE(init());
    ASSERT_NO_FATAL_FAILURE(add_lookups({"坂本龍一"}, "Rock", "CD"));
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      TitleRecord title;
      title.TITLE = "千のナイフ";
      title.TITLE_NO = 1;
      title.ARTIST = "坂本龍一";
      title.CATEGORY = "Rock";
      title.MEDIA = "CD";
      const Status added = cat.titles.add(title);
      ASSERT_TRUE(added.ok()) << added.text();
    }));
  }

  // The korven under the session's shell.
  int korven_pid() const {
    const std::string shell = t->query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

  // The shared libraries mapped into the process whose file names begin as one of the PDF
  // libraries'.
  static std::vector<std::string> pdf_libraries_of(int pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
      const auto slash = line.rfind('/');
      if (slash == std::string::npos) continue;
      const std::string file = line.substr(slash + 1);
      for (const char* lib : kPdfLibraries)
        if (file.starts_with(lib) && std::find(found.begin(), found.end(), file) == found.end())
          found.push_back(file);
    }
    return found;
  }

  // The report menu again, the report's output closed.
  void back_at_report_menu() {
    ASSERT_TRUE(t->wait_for("the report menu again", [](const std::string& s) {
      return s.find("Printing in Progress") == std::string::npos && s.find("Press any key") == std::string::npos &&
             s.find(" Print By Category ") != std::string::npos;
    }));
  }

  // At the report menu after a report: the report by categories again, to the file.
  void again_to(const std::string& file) {
    keys({"Enter"});
    ASSERT_TRUE(wait("Output Report to:"));
    keys({"Right", "Right", "Enter"});
    ASSERT_TRUE(wait("Enter file name:"));
    type(file);
    keys({"Enter"});
    ASSERT_TRUE(wait("Ready to Print..."));
    keys({"Space"});
  }

  // The report by categories to a PDF from the main menu, or again from the report menu,
  // checked: its title, the Japanese text and the font that prints it.
  void make_and_check_pdf(bool again = false) {
    if (again) {
      ASSERT_NO_FATAL_FAILURE(again_to("cat.pdf"));
      ASSERT_TRUE(wait("Press any key to continue."));
      keys({"Space"});
      ASSERT_NO_FATAL_FAILURE(back_at_report_menu());
    } else {
      ASSERT_NO_FATAL_FAILURE(print_by_category_to("cat.pdf"));
    }
    const fs::path file = dir / "cat.pdf";
    EXPECT_EQ(pdf::info(file, "Title"), "Report by Categories");
    const std::string text = pdf::run("pdftotext " + pdf::quoted(file) + " -");
    EXPECT_NE(text.find("千のナイフ"), std::string::npos) << text;
    EXPECT_NE(text.find("坂本龍一"), std::string::npos) << text;
    EXPECT_NE(pdf::run("pdffonts " + pdf::quoted(file)).find("NotoSansCJK"), std::string::npos);
  }
};

TEST_F(PdfModule, NoPdfLibraryIsMappedUntilAPdfIsMadeThenTheBuiltModuleIsFound) {
  ASSERT_NO_FATAL_FAILURE(catalogue());
  start();
  ASSERT_TRUE(wait(" Quit "));
  const int pid = korven_pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(fs::exists("/proc/" + std::to_string(pid) + "/maps"));
  EXPECT_EQ(pdf_libraries_of(pid), std::vector<std::string>{}) << "at the main menu";
  // A report to a text file needs none of them either.
  ASSERT_NO_FATAL_FAILURE(print_by_category_to("cat.txt"));
  EXPECT_EQ(pdf_libraries_of(pid), std::vector<std::string>{}) << "after a report to a text file";

  ASSERT_NO_FATAL_FAILURE(make_and_check_pdf(true));
  const auto after = pdf_libraries_of(pid);
  for (const char* lib : {"libcairo", "libpango"})
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& f) { return f.starts_with(lib); }))
        << lib << " is not mapped once a PDF was made: the check above could not see it";
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(PdfModule, AnInstalledKorvenFindsItsModule) {
  ASSERT_NO_FATAL_FAILURE(catalogue());
  const fs::path stage = dir / "stage";
  const Finished installed = run_program({"cmake", "-E", "env", "DESTDIR=" + stage.string(), "cmake", "--install",
                                          KORVEN_BUILD_DIR},
                                         {.bound = std::chrono::seconds(60)});
  ASSERT_EQ(installed.status, 0) << installed.err;
  program = (stage / fs::path(KORVEN_INSTALL_BINDIR).relative_path() / "korven").string();
  ASSERT_TRUE(fs::exists(program)) << program;
  start();
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_NO_FATAL_FAILURE(make_and_check_pdf());
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

TEST_F(PdfModule, WithoutItsModuleAPdfIsAClearMessageAndTheProgramGoesOn) {
  ASSERT_NO_FATAL_FAILURE(catalogue());
  // The program alone in a folder of its own, no module beside it or in ../lib/korven.
  const fs::path alone = dir / "alone" / "bin";
  fs::create_directories(alone);
  fs::copy_file(KORVEN_BIN, alone / "korven");
  program = (alone / "korven").string();
  start();
  ASSERT_NO_FATAL_FAILURE(print_by_category_to("cat.txt"));
  ASSERT_NO_FATAL_FAILURE(again_to("cat.pdf"));
  ASSERT_TRUE(wait("the PDF renderer korven-pdf.so is not installed"));
  EXPECT_FALSE(fs::exists(dir / "cat.pdf") && fs::file_size(dir / "cat.pdf") > 1) << "no PDF was made";
  keys({"Space"});
  // Back at the report menu, and a report to a text file still prints.
  ASSERT_TRUE(t->wait_for("the report menu again", [](const std::string& s) {
    return s.find("not installed") == std::string::npos && s.find(" Print By Category ") != std::string::npos;
  }));
  std::filesystem::remove(dir / "cat.txt");
  ASSERT_NO_FATAL_FAILURE(again_to("cat.txt"));
  ASSERT_TRUE(wait("Press any key to continue."));
  keys({"Space"});
  ASSERT_NO_FATAL_FAILURE(back_at_report_menu());
  std::ifstream in(dir / "cat.txt");
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("千のナイフ"), std::string::npos);
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());
}

}  // namespace
}  // namespace kv::e2e
