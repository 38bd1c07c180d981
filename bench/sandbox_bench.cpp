// Measures a running flickr-sandbox: signed flickr.photosets.getList requests per second
// from two client threads, and the time and the service's peak resident memory for one
// large upload. Prints one line:
//   sandbox: getList-rps=N upload-200MB-s=S peak-rss-MB=M
//
//   sandbox-bench --sandbox PATH [--seconds N] [--size-mb N]
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "params.h"
#include "signature.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sandbox::Params;

namespace {
const std::string kKey = "a7c41b3e9d05f28c6e1b7a94d3c0f562";
const std::string kSecret = "b6e2d08a5f3c97d1";

std::string query(Params p) {
  p.emplace_back("api_key", kKey);
  p.emplace_back("api_sig", sandbox::apiSignature(kSecret, p));
  std::string q;
  for (const auto& [k, v] : p) q += (q.empty() ? "" : "&") + sandbox::percentEncode(k) + "=" + sandbox::percentEncode(v);
  return q;
}

std::string between(const std::string& s, const std::string& open, const std::string& close) {
  const auto a = s.find(open);
  if (a == std::string::npos) return {};
  const auto b = s.find(close, a + open.size());
  return b == std::string::npos ? std::string() : s.substr(a + open.size(), b - a - open.size());
}

long rssKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

[[noreturn]] void die(const std::string& why) {
  std::cerr << "sandbox-bench: " << why << "\n";
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  std::string program;
  int seconds = 3;
  int sizeMb = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--sandbox") program = argv[i + 1];
    else if (a == "--seconds") seconds = std::stoi(argv[i + 1]);
    else if (a == "--size-mb") sizeMb = std::stoi(argv[i + 1]);
  }
  if (program.empty()) die("give --sandbox PATH");

  std::string tmpl = (fs::temp_directory_path() / "sandbox-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) die("mkdtemp");
  const fs::path work = tmpl;
  fs::create_directories(work / "store");

  int fds[2];
  if (pipe(fds) != 0) die("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    const std::string store = (work / "store").string();
    execl(program.c_str(), program.c_str(), "--port", "0", "--store", store.c_str(), "--workers", "8",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char c;
  while (out.find("admin-secret=") == std::string::npos || out.back() != '\n') {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0 || read(fds[0], &c, 1) != 1) die("the sandbox did not start");
    out += c;
  }
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) die("no port in: " + out);
  const int port = std::stoi(m[1]);

  // Sign in as the pro account, whose limits take the large file.
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(600, 0);
  client.set_write_timeout(600, 0);
  const std::string frob = between(client.Get(("/services/rest/?" + query({{"method", "flickr.auth.getFrob"}})).c_str())->body, "<frob>", "</frob>");
  Params login{{"api_key", kKey}, {"perms", "write"}, {"frob", frob}};
  login.emplace_back("api_sig", sandbox::apiSignature(kSecret, login));
  std::string loginQuery;
  for (const auto& [k, v] : login) loginQuery += (loginQuery.empty() ? "" : "&") + k + "=" + sandbox::percentEncode(v);
  client.Post("/services/auth/", "login=" + sandbox::percentEncode(loginQuery) + "&username=pro&password=pro&decision=authorize",
              "application/x-www-form-urlencoded");
  const std::string token = between(client.Get(("/services/rest/?" + query({{"method", "flickr.auth.getToken"}, {"frob", frob}})).c_str())->body, "<token>", "</token>");
  if (token.empty()) die("sign-in failed");

  // Signed getList, two threads, each on its own kept-alive connection.
  std::atomic<long> done{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      httplib::Client cli("127.0.0.1", port);
      cli.set_keep_alive(true);
      while (!stop) {
        auto r = cli.Get(("/services/rest/?" + query({{"method", "flickr.photosets.getList"}, {"auth_token", token}})).c_str());
        if (r && r->status == 200 && r->body.find("stat=\"ok\"") != std::string::npos) ++done;
        else ++failed;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double listSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (failed > 0) die(std::to_string(failed.load()) + " getList requests failed");

  // The large upload: a JPEG start and pseudo-random filler, streamed from the file.
  const fs::path file = work / "large.jpg";
  {
    std::ofstream f(file, std::ios::binary);
    std::mt19937_64 rng(42);
    std::vector<uint64_t> block(1 << 16);
    const std::string head("\xFF\xD8\xFF\xE0", 4);
    f.write(head.data(), 4);
    int64_t left = int64_t{sizeMb} * 1024 * 1024 - 4;
    while (left > 0) {
      for (auto& v : block) v = rng();
      const auto n = std::min<int64_t>(left, static_cast<int64_t>(block.size() * 8));
      f.write(reinterpret_cast<const char*>(block.data()), n);
      left -= n;
    }
  }
  const std::string boundary = "----sandboxbench7c41b3e9";
  Params fields{{"title", "bench"}, {"auth_token", token}, {"api_key", kKey}};
  fields.emplace_back("api_sig", sandbox::apiSignature(kSecret, fields));
  std::string pre;
  for (const auto& [k, v] : fields)
    pre += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
  pre += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"large.jpg\"\r\n"
         "Content-Type: image/jpeg\r\n\r\n";
  const std::string post = "\r\n--" + boundary + "--\r\n";
  const size_t fileSize = fs::file_size(file);
  const size_t total = pre.size() + fileSize + post.size();
  std::ifstream in(file, std::ios::binary);

  std::atomic<long> peakKb{rssKb(pid, "VmRSS:")};
  std::atomic<bool> uploading{true};
  std::thread sampler([&] {
    while (uploading) {
      const long kb = rssKb(pid, "VmRSS:");
      if (kb > peakKb) peakKb = kb;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const auto upStart = Clock::now();
  auto r = client.Post("/services/upload/", {}, total,
                       [&](size_t offset, size_t length, httplib::DataSink& sink) {
                         std::vector<char> buf(std::min<size_t>(length, 256 * 1024));
                         size_t n = 0;
                         if (offset < pre.size()) {
                           n = std::min(buf.size(), pre.size() - offset);
                           std::memcpy(buf.data(), pre.data() + offset, n);
                         } else if (offset < pre.size() + fileSize) {
                           in.seekg(static_cast<std::streamoff>(offset - pre.size()));
                           in.read(buf.data(), static_cast<std::streamsize>(std::min(buf.size(), pre.size() + fileSize - offset)));
                           n = static_cast<size_t>(in.gcount());
                         } else {
                           n = std::min(buf.size(), total - offset);
                           std::memcpy(buf.data(), post.data() + (offset - pre.size() - fileSize), n);
                         }
                         sink.write(buf.data(), n);
                         return true;
                       },
                       "multipart/form-data; boundary=" + boundary);
  const double upSeconds = std::chrono::duration<double>(Clock::now() - upStart).count();
  uploading = false;
  sampler.join();
  const long hwm = rssKb(pid, "VmHWM:");
  if (!r || r->body.find("<photoid>") == std::string::npos) die("the upload failed: " + (r ? r->body : std::string("no answer")));

  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(work);

  const long peak = std::max<long>(peakKb, hwm);
  std::printf("sandbox: getList-rps=%.0f upload-%dMB-s=%.2f peak-rss-MB=%.1f\n", static_cast<double>(done) / listSeconds,
              sizeMb, upSeconds, static_cast<double>(peak) / 1024.0);
  return 0;
}
