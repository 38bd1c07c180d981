// The easel program: a QApplication around an easel::Host, with its main window or, with
// --headless, on the offscreen platform and without one. It loads the plug-ins, runs the
// requested calls and keeps its event loop going (plug-ins may leave windows open) until
// SIGTERM, SIGINT, a quit request, the main window being closed or, when asked, the end of
// its standard input. Every plug-in then gets "Shutdown".
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "cli_options.h"
#include "easel/gui/main_window.h"
#include "easel/host.h"
#include "hostsdk/entry.h"

#ifdef EASEL_WITH_SCRIPTING
#include "easel/scripting.h"
#endif

namespace {

int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

void say(const std::string& line) {
  std::fprintf(stdout, "easel: %s\n", line.c_str());
  std::fflush(stdout);
}

bool parseSize(const std::string& text, int& w, int& h) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    w = std::stoi(text.substr(0, x));
    h = std::stoi(text.substr(x + 1));
  } catch (...) {
    return false;
  }
  return w > 0 && h > 0;
}

std::string describe(const easel::Document& doc) {
  return "document " + std::to_string(doc.id) + " \"" + doc.title + "\" " + std::to_string(doc.width()) + "x" +
         std::to_string(doc.height()) + " " + easel::colourModeName(doc.mode) + " " +
         std::to_string(doc.bitsPerChannel) + "-bit";
}

// "easel | File | ... | Mirrowdale [Quorvelle] | Help": what plug-ins added shows here.
std::string describeMenuBar(easel::MenuBar& bar) {
  std::string out;
  for (easel::Menu* menu : bar.topLevelMenus()) {
    if (!out.empty()) out += " | ";
    out += menu->title().empty() ? std::string("(untitled)") : menu->title();
    if (menu->title() == "File" || menu->title() == "Edit" || menu->title() == "Help") continue;
    std::string items;
    for (const easel::MenuItem& item : menu->items()) items += (items.empty() ? "" : ", ") + item.text;
    if (!items.empty() && menu != bar.topLevelMenus().front()) out += " [" + items + "]";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  easel::CliOptions options;
  std::string error;
  if (!easel::parseCommandLine(args, options, error)) {
    std::fprintf(stderr, "easel: %s\n%s", error.c_str(), easel::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(easel::kUsage, stdout);
    return 0;
  }
  if (options.headless) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("easel"));
  // Plug-ins' windows closing must not end the host.
  QApplication::setQuitOnLastWindowClosed(false);

  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) {
    std::perror("easel: socketpair");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  QSocketNotifier signalNotifier(gSignalPipe[0], QSocketNotifier::Read);
  std::string quitReason = "quit requested";
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
    char byte;
    [[maybe_unused]] ssize_t n = ::read(gSignalPipe[0], &byte, 1);
    quitReason = "signal received";
    // A termination request is not a question: quit() would first ask every window to
    // close, and a plug-in's modal window may refuse. exit() ends every running loop.
    QCoreApplication::exit(0);
  });

  std::unique_ptr<QSocketNotifier> stdinNotifier;
  if (options.exitOnStdinClose) {
    stdinNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(stdinNotifier.get(), &QSocketNotifier::activated, &app, [&] {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        stdinNotifier->setEnabled(false);
        quitReason = "standard input closed";
        QCoreApplication::exit(0);
      }
    });
  }

  auto host = std::make_unique<easel::Host>(options.host);
  say("plug-ins folder " + options.host.pluginsDir.string());

#ifdef EASEL_WITH_SCRIPTING
  std::string endpointError;
  auto endpoint = easel::scripting::startEndpoint(*host, options.host.appName, &endpointError);
  if (endpoint) say("scripts for \"" + options.host.appName + "\" at " + endpoint->socketPath());
  else say("no script endpoint: " + endpointError);
#endif

  for (const auto& file : options.open) {
    auto doc = host->documents().open(file);
    if (doc) say("opened " + describe(*doc.value()));
    else say("cannot open " + file.string() + ": " + doc.status().message);
  }
  for (const auto& spec : options.newDocuments) {
    easel::NewDocumentSpec s;
    if (!parseSize(spec, s.width, s.height)) {
      say("--new needs WxH, not " + spec);
      continue;
    }
    auto doc = host->documents().create(s);
    if (doc) say("made " + describe(*doc.value()));
    else say("cannot make a document: " + doc.status().message);
  }

  const easel::LoadReport report = host->loadPlugins();
  for (easel::Plugin* p : report.loaded)
    say("loaded plug-in " + p->name() + " from " + p->location().string() + " (Startup answered " +
        std::to_string(p->startupResult()) + ")");
  for (const auto& problem : report.problems) say("could not load " + problem.location.string() + ": " + problem.message);
  if (report.loaded.empty() && report.problems.empty()) say("no plug-ins found");
  say("menu bar: " + describeMenuBar(host->menuBar()));

  std::unique_ptr<easel::gui::MainWindow> window;
  if (!options.headless) {
    window = std::make_unique<easel::gui::MainWindow>(*host);
    QObject::connect(window.get(), &easel::gui::MainWindow::closed, &app, [&] {
      quitReason = "window closed";
      QCoreApplication::quit();
    });
    window->show();
    say("window shown");
  }

  QTimer::singleShot(0, &app, [&] {
    for (const std::string& selector : options.calls) {
      const bool lifeCycle = selector == HOST_SELECTOR_STARTUP || selector == HOST_SELECTOR_SHUTDOWN ||
                             selector == HOST_SELECTOR_ABOUT;
      const char* caller = lifeCycle ? easel::kInterfaceCaller : easel::kAutomationCaller;
      for (easel::Plugin* p : host->plugins()) {
        if (p->isShutDown()) continue;
        const int32_t result = host->call(*p, caller, selector);
        say("called " + p->name() + " \"" + selector + "\" (caller \"" + caller + "\"): " + std::to_string(result));
      }
    }
    if (options.quitAfterCalls) {
      quitReason = "calls done";
      QCoreApplication::quit();
    }
  });

  app.exec();
  say("shutting down: " + quitReason);
  window.reset();
  // Document renditions still being made must not outlive the application.
  QThreadPool::globalInstance()->waitForDone();
#ifdef EASEL_WITH_SCRIPTING
  endpoint.reset();
#endif
  host->shutdown();
  const easel::LeakReport leaks = host->leakReport();
  if (leaks.clean()) {
    say("every plug-in gave back what it was handed");
  } else {
    std::fprintf(stderr, "easel: not given back by plug-ins:\n%s", leaks.text().c_str());
  }
  for (const std::string& problem : host->problems()) std::fprintf(stderr, "easel: problem: %s\n", problem.c_str());
  const bool leaked = !leaks.clean();
  host.reset();
  say("stopped");
  return options.failOnLeaks && leaked ? 3 : 0;
}
