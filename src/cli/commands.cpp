// The command tree: one CLI11 app with a subcommand per command. The usage lines are made from
// the declared options, so the top-level list and each command's own usage cannot drift apart.
#include <charconv>
#include <climits>
#include <iostream>
#include <vector>

#include "cli.h"
#include "command.h"

namespace zsprite::cli {
namespace {

// "-e A|C|M|Q|S|X", "[--grid]", "IMAGE...": one item of a usage line.
std::string usage_item(const CLI::Option* option) {
  // Short name wins over the long one: in font_command.cpp "-e,--encoding" with type name "A|C|X"
  // comes out as "[-e A|C|X]". A flag has no type name, so nothing follows its name.
  std::string item;
  if (option->nonpositional()) {
    item = option->get_snames().empty() ? "--" + option->get_lnames().front()
                                        : "-" + option->get_snames().front();
    if (!option->get_type_name().empty()) item += " " + option->get_type_name();
  } else {
    item = option->get_name(true);
    // More than one expected value is what earns a positional its trailing dots.
    if (option->get_items_expected_max() > 1) item += "...";
  }
  return option->get_required() ? item : "[" + item + "]";
}

// Only the top-level app has no parent, so a subcommand's line starts with "zsprite" and its own
// name. Items follow in declaration order, which makes the order of calls in define() part of the
// printed usage.
std::string synopsis(const CLI::App* app) {
  std::string line = "zsprite";
  if (app->get_parent()) line += " " + app->get_name();
  for (const CLI::Option* option : app->get_options()) {
    // Help and version flags are left out by comparing pointers, so renaming them does not bring
    // them into the line.
    if (option == app->get_help_ptr() || option == app->get_version_ptr()) continue;
    line += " " + usage_item(option);
  }
  return line;
}

std::string usage_of(const CLI::App* app) {
  std::vector<const CLI::App*> commands;
  // With an empty filter this lists every declared subcommand; get_subcommands() without
  // arguments, as run() calls it, gives those the parse selected.
  for (const CLI::App* sub : const_cast<CLI::App*>(app)->get_subcommands({}))
    commands.push_back(sub);
  // An app without subcommands gets a one-line usage; the top-level app gets one line for each
  // command.
  if (commands.empty()) return "usage: " + synopsis(app) + "\n";
  std::string text = "usage:\n";
  for (const CLI::App* sub : commands) text += "  " + synopsis(sub) + "\n";
  text += "  zsprite --version\n";
  return text;
}

// Replaces CLI11's own usage text with usage_of(), the same function run() uses for its error
// messages.
class UsageFormatter : public CLI::Formatter {
 public:
  UsageFormatter() {
    label("SUBCOMMAND", "COMMAND");
    label("SUBCOMMANDS", "COMMANDS");
  }
  std::string make_usage(const CLI::App* app, std::string) const override { return usage_of(app); }

  // The usage first, as in the usage errors, then what the command does and its options.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // Sub mode is CLI11's request for a subcommand nested inside a larger help text, where the
    // stock layout is kept.
    if (mode == CLI::AppFormatMode::Sub) return CLI::Formatter::make_help(app, name, mode);
    std::string text = make_usage(app, name);
    if (!app->get_description().empty()) text += "\n" + app->get_description() + "\n";
    return text + make_positionals(app) + make_groups(app, mode) + make_subcommands(app, mode) +
           "\n" + make_footer(app);
  }
};

}  // namespace

CLI::Validator whole_number(int64_t low, int64_t high) {
  // The validator follows CLI11's convention: an empty string accepts the text, anything else is
  // the refusal. Its own description, the last argument, is empty because CLI11 appends
  // descriptions to the option's type name, which usage_item() prints.
  return CLI::Validator(
      [low, high](std::string& text) {
        int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Digits too many for 64 bits still count as a number, since from_chars consumes them and
        // reports only a range error. "12x" stops before the end and an empty text is an invalid
        // argument, so both are "not a whole number".
        const bool number = error != std::errc::invalid_argument && end == text.data() + text.size();
        if (number && error == std::errc() && value >= low && value <= high) return std::string();
        // An open-ended count names its least value only, unless it was the top that was passed.
        const bool too_large = number && (error != std::errc() || value > high);
        // With low 1 and high INT32_MAX, "0" is told "give 1 or more", while "3000000000" is told
        // "give one from 1 to 2147483647".
        const std::string range = high == INT32_MAX && !too_large
                                      ? std::to_string(low) + " or more"
                                      : "one from " + std::to_string(low) + " to " +
                                            std::to_string(high);
        return "'" + text + (number ? "' is out of range" : "' is not a whole number") +
               "; give " + range;
      },
      "");
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return run(args, std::cin, out, err);
}

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool err_is_terminal) {
  // The options declared by define() write into the command objects, so these must live as long as
  // the app; being declared before it, they are destroyed after it.
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(make_bench_command());
  commands.push_back(make_sample_command());
  commands.push_back(make_pack_command());
  commands.push_back(make_unpack_command());
  commands.push_back(make_info_command());
  commands.push_back(make_render_command());
#ifdef ZSPRITE_FREETYPE
  commands.push_back(make_font_command());
#endif
  CLI::App app("A software renderer of 16-bit sprites: its benchmark, and tools for picture sets.",
               "zsprite");
  // Set before any add_subcommand(), because a subcommand copies its parent's formatter when it is
  // created.
  app.formatter(std::make_shared<UsageFormatter>());
  app.set_version_flag("--version", version_text(), "Print the version and exit");
  app.require_subcommand(1);
  std::vector<CLI::App*> apps;
  for (auto& command : commands) {
    CLI::App* sub = app.add_subcommand(command->name(), command->description());
    sub->group("Commands");
    command->define(*sub);
    apps.push_back(sub);
  }

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    // The help and version exceptions derive from ParseError in CLI11, so their handlers have to
    // stand before the general one.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // help() passes on to the selected subcommand, so "zsprite pack --help" prints the help of
    // pack.
    out << app.help();
    return exit_ok;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help();
    return exit_ok;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return exit_ok;
  } catch (const CLI::ParseError& e) {
    std::vector<CLI::App*> chosen = app.get_subcommands();
    // No subcommand was reached, so the first argument decides the message: "foo" becomes "unknown
    // command 'foo'", while a bad top-level option keeps CLI11's own text.
    if (chosen.empty()) {
      std::string problem = e.what();
      if (args.empty())
        problem = "no command given";
      else if (!args[0].empty() && args[0][0] != '-')
        problem = "unknown command '" + args[0] + "'";
      err << "zsprite: " << problem << "\n" << usage_of(&app);
    } else {
      err << "zsprite " << chosen.front()->get_name() << ": " << e.what() << "\n"
          << usage_of(chosen.front());
    }
    return exit_usage;
  }
  // apps[i] and commands[i] belong to the same command, as both vectors were filled in one order.
  for (size_t i = 0; i < apps.size(); ++i) {
    if (!apps[i]->parsed()) continue;
    Context context{commands[i]->name(), usage_of(apps[i]), in, out, err, err_is_terminal};
    return commands[i]->run(context);
  }
  return exit_usage;  // require_subcommand(1) leaves no other way here
}

}  // namespace zsprite::cli
