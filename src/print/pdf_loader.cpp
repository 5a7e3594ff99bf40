// Finding and loading the PDF renderer module the first time a PDF is made.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "print/pdf_module.hpp"
#include "print/renderer.hpp"

#ifndef KORVEN_PDF_MODULE_RELDIR
#define KORVEN_PDF_MODULE_RELDIR "../lib/korven"
#endif

namespace kv::print {

namespace fs = std::filesystem;

namespace {

// The module once it loaded; a failure is not kept, so that a module installed while the
// program runs is found at the next try.
struct Module {
  PdfRendererMaker make = nullptr;
  PdfDrawingMaker draw = nullptr;
};

std::mutex module_mutex;
Module loaded;

// Loads the module from the first folder that holds it. The handle is never closed: the
// renderers it makes run its code.
const Module* load(std::string& error) {
  std::lock_guard lock(module_mutex);
  if (loaded.make) return &loaded;
  const auto folders = pdf_module_folders();
  for (const auto& folder : folders) {
    const fs::path file = fs::path(folder) / kPdfModuleFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) continue;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = why ? why : file.string() + " does not load";
      return nullptr;
    }
    auto version = reinterpret_cast<PdfModuleVersion>(dlsym(handle, kPdfModuleVersionSymbol));
    auto make = reinterpret_cast<PdfRendererMaker>(dlsym(handle, kPdfRendererSymbol));
    auto draw = reinterpret_cast<PdfDrawingMaker>(dlsym(handle, kPdfDrawingSymbol));
    if (!version || !make || !draw || version() != kPdfModuleVersion) {
      dlclose(handle);
      error = file.string() + " is the PDF renderer of another version of the program";
      return nullptr;
    }
    loaded.make = make;
    loaded.draw = draw;
    return &loaded;
  }
  error = std::string("the PDF renderer ") + kPdfModuleFile + " is not installed";
  return nullptr;
}

}  // namespace

std::vector<std::string> pdf_module_folders() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path home = program.parent_path();
  return {home.string(), (home / KORVEN_PDF_MODULE_RELDIR).lexically_normal().string()};
}

std::unique_ptr<Renderer> pdf_renderer(const Codes& codes, const Layout& layout, Sink sink,
                                       std::string& error) {
  const Module* module = load(error);
  if (!module) return nullptr;
  return std::unique_ptr<Renderer>(module->make(codes, layout, std::move(sink), error));
}

std::unique_ptr<Drawing> pdf_drawing(Paper paper, const std::string& title, Sink sink, std::string& error) {
  const Module* module = load(error);
  if (!module) return nullptr;
  return std::unique_ptr<Drawing>(module->draw(paper, title, std::move(sink), error));
}

}  // namespace kv::print
