// The exchanges that span many requests: every page of a list, and waiting for an operation.
#pragma once

#include "runtime/pagination.h"
#include "runtime/polling.h"
