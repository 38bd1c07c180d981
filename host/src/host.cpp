// easel::Host: plug-in life cycle, notifications, deferred work and the leak report.
#include "easel/host.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host_impl.h"
#include "plugin_loader.h"

namespace easel {

namespace {
Host* gInstance = nullptr;
}

Host::Impl* hostImpl() { return gInstance ? gInstance->d.get() : nullptr; }

std::string LeakReport::text() const {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

PluginRecord* Host::Impl::recordFor(HostPluginRef ref) {
  for (auto& p : plugins)
    if (reinterpret_cast<HostPluginRef>(p.get()) == ref) return p.get();
  return nullptr;
}

void Host::Impl::drainDeferred() {
  while (running.empty() && !deferred.empty()) {
    auto work = std::move(deferred.front());
    deferred.pop_front();
    work();
  }
}

Host::Host(HostOptions options) : d(std::make_unique<Impl>()) {
  if (gInstance) {
    std::fprintf(stderr, "easel: a second Host was made while one is alive; the suites serve the newest\n");
  }
  d->options = std::move(options);
  d->menuBar = std::make_unique<MenuBar>(d->options.appName, !d->options.faults.noHelpMenu);
  d->menuBar->setDefaultHandler([](Menu&, MenuEvent& event) -> int32_t {
    // The host's own commands; everything else is nobody's.
    const MenuEvent::Parameter* p = event.find(HOST_EVENT_PARAM_DIRECT_OBJECT);
    if (p && p->bytes.size() == sizeof(HostCommandRecord)) {
      HostCommandRecord record;
      std::memcpy(&record, p->bytes.data(), sizeof record);
      if (record.commandID == HOST_FOURCC('q', 'u', 'i', 't') && QCoreApplication::instance()) {
        QCoreApplication::quit();
        return HOST_NO_ERR;
      }
    }
    return HOST_ERR_EVENT_NOT_HANDLED;
  });
  gInstance = this;
}

Host::~Host() {
  if (!d->shutDown) {
    shutdown();
    const LeakReport report = leakReport();
    if (!report.clean()) std::fprintf(stderr, "easel: not given back by plug-ins:\n%s", report.text().c_str());
  }
  // Objects plug-ins never freed are the host's to reclaim now.
  for (auto& [object, tracked] : d->live) {
    switch (tracked.kind) {
      case ObjectKind::Descriptor: delete static_cast<const HostDescriptorObject*>(object); break;
      case ObjectKind::List: delete static_cast<const HostListObject*>(object); break;
      case ObjectKind::Reference: delete static_cast<const HostReferenceObject*>(object); break;
      case ObjectKind::Handle: delete static_cast<const HostHandleObject*>(object); break;
    }
  }
  d->live.clear();
  for (const char* title : d->titleStrings) std::free(const_cast<char*>(title));
  d->titleStrings.clear();
  if (gInstance == this) gInstance = nullptr;
}

Host* Host::instance() { return gInstance; }
const HostOptions& Host::options() const { return d->options; }
Faults& Host::faults() { return d->options.faults; }
DocumentStore& Host::documents() { return d->documents; }
MenuBar& Host::menuBar() { return *d->menuBar; }
const std::vector<CallRecord>& Host::callLog() const { return d->callLog; }
const std::vector<std::string>& Host::problems() const { return d->problems; }
int Host::notifierCount() const { return static_cast<int>(d->notifiers.size()); }

LoadReport Host::loadPlugins() {
  LoadReport report;
  std::vector<std::filesystem::path> candidates;
  std::string listError;
  if (!listPluginCandidates(d->options.pluginsDir, candidates, listError)) {
    report.problems.push_back({d->options.pluginsDir, listError});
    d->problems.push_back(listError);
    return report;
  }
  for (const auto& location : candidates) {
    auto loaded = loadPluginQuietly(location);
    if (loaded) report.loaded.push_back(loaded.value());
    else report.problems.push_back({location, loaded.status().message});
  }
  // The menu bar exists from the start; plug-ins hear so once all have started.
  notify(HOST_EVENT_NOTIFY);
  return report;
}

Outcome<Plugin*> Host::loadPlugin(const std::filesystem::path& location) {
  auto loaded = loadPluginQuietly(location);
  if (loaded) notify(HOST_EVENT_NOTIFY);
  return loaded;
}

Outcome<Plugin*> Host::loadPluginQuietly(const std::filesystem::path& location) {
  std::error_code ec;
  const auto canonical = std::filesystem::weakly_canonical(location, ec);
  for (auto& p : d->plugins)
    if (std::filesystem::weakly_canonical(p->location_, ec) == canonical) {
      d->problems.push_back(location.string() + ": already loaded");
      return Result::failure(HOST_ERR_PARAM, location.string() + ": already loaded");
    }
  auto record = std::make_unique<PluginRecord>();
  if (Result r = openPluginCode(location, *record); !r) {
    d->problems.push_back(r.message);
    return r;
  }
  PluginRecord* raw = record.get();
  d->plugins.push_back(std::move(record));
  raw->startupResult_ = call(*raw, kInterfaceCaller, HOST_SELECTOR_STARTUP);
  if (raw->startupResult_ != 0)
    d->problems.push_back(raw->name_ + ": Startup answered " + std::to_string(raw->startupResult_));
  return static_cast<Plugin*>(raw);
}

std::vector<Plugin*> Host::plugins() {
  std::vector<Plugin*> out;
  for (auto& p : d->plugins) out.push_back(p.get());
  return out;
}

Plugin* Host::plugin(const std::string& name) {
  for (auto& p : d->plugins)
    if (p->name_ == name) return p.get();
  return nullptr;
}

int32_t Host::call(Plugin& plugin, const std::string& caller, const std::string& selector) {
  auto* record = dynamic_cast<PluginRecord*>(&plugin);
  if (!record || record->shutDown_) return HOST_ERR_PARAM;
  HostPluginMessage message{};
  message.size = sizeof message;
  message.pluginRef = reinterpret_cast<HostPluginRef>(record);
  message.globals = record->globals;
  message.basicSuite = basicSuite();
  const int32_t result =
      d->intoPlugin(record, [&] { return record->entry(caller.c_str(), selector.c_str(), &message); });
  record->globals = message.globals;
  d->callLog.push_back({record->name_, caller, selector, result});
  if (result != 0 && selector != HOST_SELECTOR_STARTUP)
    d->problems.push_back(record->name_ + ": \"" + selector + "\" answered " + std::to_string(result));
  return result;
}

void Host::notify(uint32_t eventCode) {
  // A snapshot: callbacks may add or remove notifiers; removed ones are skipped.
  const std::vector<Notifier> snapshot = d->notifiers;
  for (const Notifier& n : snapshot) {
    if (n.event != eventCode && n.event != HOST_EVENT_ALL) continue;
    const bool stillRegistered = std::any_of(d->notifiers.begin(), d->notifiers.end(), [&](const Notifier& m) {
      return m.plugin == n.plugin && m.event == n.event && m.proc == n.proc;
    });
    if (!stillRegistered || n.plugin->shutDown_) continue;
    HostDescriptor descriptor = newDescriptor(*d, {}, "notification");
    d->live[descriptor].hostOwned = true;
    d->intoPlugin(n.plugin, [&] {
      n.proc(eventCode, descriptor, 0, n.data);
      return 0;
    });
    d->untrack(descriptor);
    delete descriptor;
  }
}

int32_t Host::dispatchMenuCommand(uint32_t commandId) { return d->menuBar->dispatchCommand(commandId); }

void Host::shutdown() {
  if (d->shutDown) return;
  d->shutDown = true;
  for (auto& p : d->plugins) {
    if (p->shutDown_) continue;
    call(*p, kInterfaceCaller, HOST_SELECTOR_SHUTDOWN);
    p->shutDown_ = true;
  }
}

LeakReport Host::leakReport() const {
  LeakReport report;
  std::map<std::string, int> byWhat;
  for (const auto& [object, tracked] : d->live) {
    const char* kind = "";
    switch (tracked.kind) {
      case ObjectKind::Descriptor: ++report.descriptors; kind = "descriptor"; break;
      case ObjectKind::List: ++report.lists; kind = "list"; break;
      case ObjectKind::Reference: ++report.references; kind = "reference"; break;
      case ObjectKind::Handle: ++report.handles; kind = "handle"; break;
    }
    ++byWhat[std::string(kind) + " from " + tracked.context + " (" +
             (tracked.owner.empty() ? std::string("outside any plug-in call") : "plug-in " + tracked.owner) +
             ") not given back"];
  }
  for (const auto& [what, n] : byWhat) report.lines.push_back(std::to_string(n) + " x " + what);
  for (const auto& [name, balance] : d->suiteBalance) {
    if (balance == 0) continue;
    report.suites[name] = balance;
    report.lines.push_back("suite \"" + name + "\" acquired " + std::to_string(balance) + " more time(s) than released");
  }
  for (const auto& [name, n] : d->suiteOverReleases) {
    report.suites[name] -= n;
    report.lines.push_back("suite \"" + name + "\" released " + std::to_string(n) + " time(s) without an acquisition");
  }
  report.notifiers = static_cast<int>(d->notifiers.size());
  for (const Notifier& n : d->notifiers)
    report.lines.push_back("notifier of plug-in " + n.plugin->name_ + " still registered");
  if (!d->titleStrings.empty())
    report.lines.push_back(std::to_string(d->titleStrings.size()) + " menu title string(s) not freed");
  report.menuReferences = d->menuReferencesHandedOut;
  if (d->menuReferencesHandedOut != 0)
    report.lines.push_back(std::to_string(d->menuReferencesHandedOut) + " menu reference(s) not released");
  return report;
}

bool Host::pluginCallInProgress() const { return !d->running.empty(); }

void Host::runWhenNoPluginCall(std::function<void()> work) {
  if (!work) return;
  if (d->running.empty() && d->deferred.empty()) {
    work();
    return;
  }
  d->deferred.push_back(std::move(work));
  d->drainDeferred();
}

}  // namespace easel
