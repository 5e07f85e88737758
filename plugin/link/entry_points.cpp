#include "link/host_abi.h"
