#include "exchange/import.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/records.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/importer.hpp"

namespace kv::exchange {

namespace fs = std::filesystem;

std::string describe(const std::string& file, const Place& place, const std::string& text) {
  const std::string where = place.text();
  return file + (where.empty() ? "" : ", " + where) + ": " + text;
}

namespace {

struct Input {
  std::string shown;  // as given
  std::string path;   // as read
};

bool read_whole(const std::string& file, const std::string& path, std::string& bytes,
                std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  bytes = std::move(all).str();
  return true;
}

// Reads every file into the importer; "" or the error that stops the import.
std::string read_all(const std::vector<Input>& inputs, const ImportOptions& options,
                     Importer& importer, Report& report, std::vector<FileRead>& files) {
  ImportProgress progress;
  progress.files = inputs.size();
  importer.on_progress = [&](std::size_t done, std::size_t total) {
    if (!options.progress) return;
    progress.done = done;
    progress.total = total;
    progress.titles = report.summary.titles;
    progress.songs = report.summary.songs;
    options.progress(progress);
  };
  for (const Input& input : inputs) {
    const std::string& path = input.shown;
    ++progress.file;
    std::string bytes, error;
    if (!read_whole(input.path, path, bytes, error)) return error;
    report.file = path;
    FileRead& file = files.emplace_back();
    file.path = path;
    try {
      const Format f = options.format == Format::Auto ? recognise(bytes) : options.format;
      importer.texts = f == Format::Json ? Texts::AsWritten : Texts::Cleaned;
      switch (f) {
        case Format::Tellico:
          read_tellico(bytes, importer, report, file.info);
          break;
        case Format::Json:
          read_json(bytes, importer, report, file.info);
          break;
        case Format::Auto:
        case Format::Csv:
        case Format::Discogs:
          read_csv(bytes, f, importer, report, file.info);
          break;
      }
      importer.progress(bytes.size(), bytes.size());
    } catch (const FileError& e) {
      return describe(path, e.place, e.what());
    } catch (const StoreError& e) {
      return std::string(e.what()) + " (nothing was imported)";
    } catch (const std::bad_alloc&) {
      return path + ": out of memory (nothing was imported)";
    }
  }
  return "";
}

// The import itself, on the catalogue of the current directory.
ImportResult run(const std::vector<Input>& inputs, const ImportOptions& options) {
  ImportResult result;
  std::vector<data::Table*> created;
  data::Catalogue cat;
  if (std::string e = open_data_files(cat, &created); !e.empty()) {
    result.error = e;
    return result;
  }
  Report report;
  std::string error;
  {
    Importer importer(cat, report, options.allow_duplicates);
    error = importer.begin();
    if (error.empty()) error = read_all(inputs, options, importer, report, result.files);
    if (error.empty()) error = importer.commit();
  }  // an import that was not committed is rolled back here
  close_data_files(cat);
  if (!error.empty()) {
    remove_created(created);
    result.error = error;
    for (Notice& n : report.notices) {
      if (n.column) result.notices.push_back(std::move(n));
    }
    return result;
  }
  result.ok = true;
  result.summary = report.summary;
  result.notices = std::move(report.notices);
  return result;
}

}  // namespace

ImportResult import_files(const fs::path& dir, const std::vector<std::string>& paths,
                          const ImportOptions& options) {
  // The files are read by their absolute names (the import runs in the catalogue's
  // folder) and named as they were given.
  std::vector<Input> inputs;
  for (const auto& p : paths) {
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    inputs.push_back({p, ec ? p : a.string()});
  }
  ImportResult result;
  if (std::string e = no_catalogue(dir); !e.empty()) {
    result.error = e;
    return result;
  }
  if (!options.dry_run) {
    InDirectory there(dir);
    if (!there.ok()) {
      result.error = "cannot enter " + dir.string();
      return result;
    }
    return run(inputs, options);
  }
  if (std::string e = in_copy(dir, [&] { result = run(inputs, options); }); !e.empty()) {
    result.error = e;
  }
  return result;
}

}  // namespace kv::exchange
