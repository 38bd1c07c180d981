// The document commands scripts send, carried out on easel's documents. Takes a request
// body and answers the reply body (both described in PROTOCOL.md). Main thread only.
#pragma once

#include <nlohmann/json.hpp>

namespace easel {
class Host;
}

namespace easel::scripting {

nlohmann::json runCommand(Host& host, const nlohmann::json& request);

}  // namespace easel::scripting
