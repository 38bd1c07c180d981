// Seeds: the applications, accounts (with limits, photosets and tokens) a service starts
// with. A seed only adds what the database does not hold yet, so a restart with the same
// database keeps everything that happened since.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "repository.h"

namespace sandbox {

// The built-in seed: the desktop module's application and two sandbox accounts.
const nlohmann::json& defaultSeed();
// Applies a seed; throws std::runtime_error with the reason for a bad one.
void applySeed(Repository& repo, const nlohmann::json& seed);

// Changes an account's limits from a JSON object (the admin endpoint and seeds share it).
void applyLimits(Repository& repo, User& user, const nlohmann::json& limits);

}  // namespace sandbox
