/* What musl's float trigonometry (compiled by engine/base/CMakeLists.txt from Debian's emscripten package)
 * needs from musl's internal libm.h: word access, the evaluation barrier and its own kernels. */
#ifndef SUDSFIRE_TRIG_LIBM_H
#define SUDSFIRE_TRIG_LIBM_H

#include <float.h>
#include <math.h>
#include <stdint.h>

#define predict_true(x) __builtin_expect(!!(x), 1)
#define predict_false(x) __builtin_expect(!!(x), 0)

/* Evaluates an expression for its floating-point flags only. */
#define FORCE_EVAL(x) do { volatile __typeof__(x) force_eval_ = (x); (void)force_eval_; } while (0)

#define GET_FLOAT_WORD(w, d) do { union { float f; uint32_t i; } u_ = {(d)}; (w) = u_.i; } while (0)
#define SET_FLOAT_WORD(d, w) do { union { float f; uint32_t i; } u_; u_.i = (w); (d) = u_.f; } while (0)

int __rem_pio2f(float, double*);
int __rem_pio2_large(double*, double*, int, int, int);
float __sindf(double);
float __cosdf(double);
float __tandf(double, int);

#endif
