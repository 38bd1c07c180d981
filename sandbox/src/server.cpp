#include "server.h"

#include "admin.h"
#include "auth_page.h"
#include "html.h"
#include "oauth_endpoints.h"
#include "photo_page.h"
#include "rest.h"
#include "upload.h"

namespace sandbox {

void configureServer(httplib::Server& server, Service& svc) {
  const size_t workers = static_cast<size_t>(svc.options.workers);
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  server.set_read_timeout(svc.options.readTimeoutSeconds, 0);
  server.set_write_timeout(svc.options.readTimeoutSeconds, 0);
  // Answers go out in two writes (headers, body); without this, delayed ACKs stall each one.
  server.set_tcp_nodelay(true);
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(1000);
  server.set_payload_max_length(svc.options.maxUploadBytes);

  registerRest(server, svc);
  registerUpload(server, svc);
  registerAuthPage(server, svc);
  registerOAuth(server, svc);
  registerPhotoPages(server, svc);
  registerAdmin(server, svc);

  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(htmlPage("flickr-sandbox",
                             "<h1>flickr-sandbox</h1>\n<p>REST at /services/rest/, uploads at "
                             "/services/upload/, sign-in at /services/auth/ and /services/oauth/.</p>"),
                    kHtmlType);
  });

  // Anything else with a body is refused before its body is read, so an unknown path
  // cannot be used to make the service buffer a large request.
  auto refuse = [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader&) {
    res.status = 404;
    res.set_header("Connection", "close");
    res.set_content("Not found\n", "text/plain; charset=utf-8");
  };
  server.Post(".*", refuse);
  server.Put(".*", refuse);
  server.Patch(".*", refuse);
  server.Delete(".*", refuse);

  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("Internal error\n", "text/plain; charset=utf-8");
  });
}

}  // namespace sandbox
