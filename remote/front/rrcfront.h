#pragma once
// rrcfront's exports: every plain-named rrcwire export without its leading connection handle, and the
// lifecycle exports the front answers around its stored handle. The callback installers are not
// declared here.
#include "frontgen.h"
#include "rrcwire.h"

#define RRC_EXPORT(Name, Form, Wait, ...) \
  FRONT_IF_PLAIN_##Form(FRONT_EXPORT int32_t rrcfront_##Name(FRONT_STRIP(RRC_FOR_EACH(RRC_PARAM, __VA_ARGS__)));)
#include "rrcexports.def"

FRONT_EXPORT int32_t rrcfront_GetServerVersion(int32_t* version);
FRONT_EXPORT int32_t rrcfront_Initialise(int32_t o1, int32_t o2, int32_t o3, int32_t o4);
FRONT_EXPORT int32_t rrcfront_Shutdown();
