#pragma once
// The argument names of the technology operations' forms (TECH_PARAMS_<p> in TechnologyInterfaces.h):
// a model's generated operation passes them on to its routine.
#define TECH_ARGS_A args, results
#define TECH_ARGS_B arg, results
#define TECH_ARGS_C results
#define TECH_ARGS_D arg
#define TECH_ARGS_E arg, args, results
#define TECH_ARGS_F text
#define TECH_ARGS_G arg
#define TECH_ARGS_H value, results
#define TECH_ARGS_I args, arg, results
#define TECH_ARGS_J arg, value, results
#define TECH_ARGS_K args, results, more, handle
#define TECH_ARGS_L args, value, results
#define TECH_ARGS_M
#define TECH_ARGS_N args, results
#define TECH_ARGS_O value
#define TECH_ARGS_P a, b, c, results
#define TECH_ARGS_Q arg, value
#define TECH_ARGS_R port, flag, args, results
#define TECH_ARGS_S port, flag

// ", arguments" of a form, or nothing for an operation without arguments.
#define TECH_CALL_ARGS(pattern) TECH_CALL_ARGS_I(TECH_ARGS_##pattern)
#define TECH_CALL_ARGS_I(...) __VA_OPT__(, ) __VA_ARGS__
