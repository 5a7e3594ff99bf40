/*
 * Imports files into the catalogue as one unit: all of them are read and committed together, or
 * the import is rolled back. import_files() opens every input first, then calls run() in the
 * catalogue's directory or, for a dry run, through in_copy(). run() opens the data files and
 * drives begin(), read_all() and commit() on one Importer. Errors travel as strings in which ""
 * means success, and end up in the result's error.
 */
#include "exchange/import.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <thread>

#include <filesystem>
#include <memory>

#include "data/records.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/import_lock.hpp"
#include "exchange/importer.hpp"
#include "exchange/input.hpp"

namespace kv::exchange {

namespace fs = std::filesystem;

// With an empty place the comma goes too: "a.csv: text" instead of "a.csv, place: text".
std::string describe(const std::string& file, const Place& place, const std::string& text) {
  const std::string where = place.text();
  return file + (where.empty() ? "" : ", " + where) + ": " + text;
}

namespace {

struct Input {
  std::string shown;  // as messages name it
  std::unique_ptr<InputFile> file;
};

// Reads every file into the importer; "" or the error that stops the import.
std::string read_all(std::vector<Input>& inputs, const ImportOptions& options,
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
  for (Input& input : inputs) {
    const std::string& path = input.shown;
    InputFile& in = *input.file;
    ++progress.file;
    report.file = path;
    // The entry is added before reading, so a file that fails is listed too. The reference holds
    // only until the next emplace_back(), which may move the entries.
    FileRead& file = files.emplace_back();
    file.path = path;
    try {
      // Decided for each file on its own, so one import can mix formats; an Auto left by
      // recognise() is passed on to read_csv().
      const Format f = options.format == Format::Auto ? recognise(in.head()) : options.format;
      importer.texts = f == Format::Json ? Texts::AsWritten : Texts::Cleaned;
      switch (f) {
        case Format::Tellico:
          read_tellico(in, importer, report, file.info);
          break;
        case Format::Json:
          read_json(in, importer, report, file.info);
          break;
        case Format::Auto:
        case Format::Csv:
        case Format::Discogs:
          read_csv(in, f, importer, report, file.info);
          break;
      }
      importer.progress(in.size(), in.size());
    } catch (const FileError& e) {
      return describe(path, e.place, e.what());
    } catch (const StoreError& e) {
      return std::string(e.what()) + " (nothing was imported)";
    } catch (const std::bad_alloc&) {
      return path + ": out of memory (nothing was imported)";
    } catch (const std::exception& e) {
      // bad_alloc is a std::exception as well, so its handler must stay ahead of this general one.
      return path + ": " + e.what() + " (nothing was imported)";
    }
  }
  return "";
}

// The import itself, on the catalogue of the current directory.
ImportResult run(std::vector<Input>& inputs, const ImportOptions& options) {
  ImportResult result;
  ImportLock lock;  // outlives the catalogue
  // A dry run takes no lock here, as import_files() runs it through in_copy() instead of in the
  // catalogue's directory.
  if (!options.dry_run) {
    if (std::string e = lock.take("KORVEN.LCK", options.wait); !e.empty()) {
      result.error = e;
      return result;
    }
  }
  std::vector<data::Table*> created;
  data::Catalogue cat;
  if (std::string e = open_data_files(cat, &created); !e.empty()) {
    result.error = e;
    return result;
  }
  Report report;
  report.spilling = true;
  std::string error;
  {
    // The importer lives in this inner block so that a rollback happens before close_data_files()
    // below, while the tables are still open.
    Importer importer(cat, report, options.allow_duplicates);
    error = importer.begin();
    if (error.empty()) error = read_all(inputs, options, importer, report, result.files);
    if (error.empty()) error = importer.commit();
  }  // an import that was not committed is rolled back here
  close_data_files(cat);
  if (!error.empty()) {
    // Called only after the files are closed, with the tables that open_data_files() listed in
    // created.
    remove_created(created);
    result.error = error;
    for (Notice& n : report.notices) {
      // After a failure only the notices with a column set are passed on.
      if (n.column) result.notices.push_back(std::move(n));
    }
    return result;
  }
  result.ok = true;
  result.summary = report.summary;
  result.notices = std::move(report.notices);
  result.more_notices = report.spilled;
  result.lost_notices = report.lost;
  return result;
}

}  // namespace

ImportResult import_files(const fs::path& dir, const std::vector<std::string>& paths,
                          const ImportOptions& options) {
  ImportResult result;
  // Every file is open before the catalogue is: one that cannot be read, or that would
  // keep the import waiting (a FIFO, a device), is refused while nothing is held.
  std::vector<Input> inputs;
  bool stdin_given = false;
  ImportProgress copying;  // while standard input is read to its end
  copying.files = paths.size();
  for (const auto& p : paths) {
    ++copying.file;
    Input& in = inputs.emplace_back();
    in.shown = p == "-" ? "standard input" : p;
    if (p == "-") {
      // The first "-" has already read standard input to its end, so a second would find nothing
      // left.
      if (stdin_given) {
        result.error = "standard input (-) can be given once";
        return result;
      }
      stdin_given = true;
    }
    in.file = std::make_unique<InputFile>();
    auto copied = [&](std::uint64_t bytes) {
      copying.done = bytes;
      if (options.progress) options.progress(copying);
    };
    if (std::string e = in.file->open(p, in.shown, copied); !e.empty()) {
      result.error = e;
      return result;
    }
  }
  if (std::string e = no_catalogue(dir); !e.empty()) {
    result.error = e;
    return result;
  }
  if (!options.dry_run) {
    // The inputs were opened above, so their relative paths were resolved before the directory
    // changes.
    InDirectory there(dir);
    if (!there.ok()) {
      result.error = "cannot enter " + dir.string();
      return result;
    }
    return run(inputs, options);
  }
  Patience patience;
  patience.wait = options.wait;
  // run() fills result from inside the lambda, so its own error gets through even when in_copy()
  // returns "".
  if (std::string e = in_copy(dir, [&] { result = run(inputs, options); }, patience); !e.empty()) {
    result.error = e;
  }
  return result;
}

}  // namespace kv::exchange
