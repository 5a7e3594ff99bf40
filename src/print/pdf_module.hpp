// What the program and its PDF renderer module (korven-pdf.so) agree on.
//
// PDF output needs cairo, Pango, HarfBuzz, fontconfig and FreeType, which most sessions
// never use; the module that holds the renderer is loaded with dlopen the first time a PDF
// is made, so that starting the program does not map them. The module is looked for beside
// the program (the build tree) and in the library folder of the installed tree, found from
// where the running program is. Both sides are built from the same sources and compiler:
// the version below changes whenever what crosses between them does.
#pragma once

#include <string>
#include <vector>

#include "print/drawing.hpp"
#include "print/renderer.hpp"

namespace kv::print {

inline constexpr const char* kPdfModuleFile = "korven-pdf.so";
inline constexpr int kPdfModuleVersion = 3;

// The module's entry points, looked up by these names.
inline constexpr const char* kPdfModuleVersionSymbol = "korven_pdf_module_version";
inline constexpr const char* kPdfRendererSymbol = "korven_pdf_renderer";
inline constexpr const char* kPdfDrawingSymbol = "korven_pdf_drawing";
using PdfModuleVersion = int (*)();
// A new renderer (the caller owns it), or nullptr with error set.
using PdfRendererMaker = Renderer* (*)(const Codes& codes, const Layout& layout, Sink sink,
                                       std::string& error);
// A new drawing (print/drawing.hpp), or nullptr with error set.
using PdfDrawingMaker = Drawing* (*)(Paper paper, const std::string& title, Sink sink, std::string& error);

// The folders the module is looked for in, in order: the program's own folder, then the
// installed tree's library folder for the module (relative to the program's folder).
std::vector<std::string> pdf_module_folders();

}  // namespace kv::print
