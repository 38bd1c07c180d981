// Everything of the bundle, URL and alias services in one include.
#pragma once

#include "quorvelle/cf/alias.h"
#include "quorvelle/cf/bundle.h"
#include "quorvelle/cf/errors.h"
#include "quorvelle/cf/resource_types.h"
#include "quorvelle/cf/result.h"
#include "quorvelle/cf/url.h"
