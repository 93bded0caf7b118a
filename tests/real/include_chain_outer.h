#pragma once
#include "include_chain_inner.h"
