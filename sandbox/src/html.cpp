#include "html.h"

#include "answer.h"

namespace sandbox {

std::string htmlPage(const std::string& title, const std::string& bodyHtml) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         xmlEscape(title) +
         "</title>\n<style>\n"
         "body{font-family:sans-serif;max-width:40em;margin:2em auto;color:#222}\n"
         "header{border-bottom:1px solid #ccc;margin-bottom:1em}\n"
         "fieldset{border:1px solid #ccc;padding:1em;margin:1em 0}\n"
         "label{display:block;margin:.5em 0}\n"
         ".error{color:#a00}\n"
         "button{font-size:1em;padding:.4em 1em;margin-right:1em}\n"
         "</style>\n</head>\n<body>\n<header><strong>flickr-sandbox</strong></header>\n" +
         bodyHtml + "\n</body>\n</html>\n";
}

}  // namespace sandbox
