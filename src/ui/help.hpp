// The help file and its viewer.
//
// The help file is plain UTF-8 text. A line "@@TOPIC" starts a topic; its text runs to the
// next such line. Lines before the first topic are ignored.
#pragma once

#include <string>
#include <vector>

namespace kv::ui {

// Names the help file. It is looked for in the current directory, beside the running
// program, and in the installation's data folder, in that order.
void help_file(const std::string& name);
// The path found for the named help file, or "" when there is none.
std::string help_path();

// Shows the topic in a window of its own until Esc (or Enter). Without a help file
// name: "No help is available"; file missing: "Help file cannot be found"; topic
// missing: "No help for this topic can be found".
void show_help(const std::string& topic);

// The lines of a topic of the named file; empty when it has no such topic.
std::vector<std::string> help_topic(const std::string& path, const std::string& topic);

}  // namespace kv::ui
