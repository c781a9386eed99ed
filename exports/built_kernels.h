// Which rows of the kernel table have an op. A row listed here exports swath_kernel_<id>, bound
// to the op of the same name in kernels/; a row not listed exports only its resolver and static
// initializer, never an entry that computes nothing.
#pragma once

// Turns a list of kernel names into a preprocessor switch that keeps or drops code by name. Each
// listed name is a macro whose value carries a comma. A lookup pastes the queried name onto the
// SWATH_BUILT_ prefix, lets that comma shift the arguments so that 1 is picked instead of the
// default 0, and pastes the digit onto SWATH_IF_BUILT_ to choose the macro that receives the
// caller's tokens. A name that matches no row gives 0 without a diagnostic, a misspelt one
// included.
#define SWATH_BUILT SWATH_BUILT_YES_
// The comma does the work; the ~ only fills the first place, which SWATH_SECOND_ discards.
#define SWATH_BUILT_YES_ ~, 1

// clang-format off
#define SWATH_BUILT_NegKernel        SWATH_BUILT
// A row counts by its value, not by being defined: with an empty value the lookup would still pick
// 0.
#define SWATH_BUILT_AbsKernel        SWATH_BUILT
#define SWATH_BUILT_SquareKernel     SWATH_BUILT
#define SWATH_BUILT_SqrtKernel       SWATH_BUILT
#define SWATH_BUILT_ReciprocalKernel SWATH_BUILT
#define SWATH_BUILT_RsqrtKernel      SWATH_BUILT
#define SWATH_BUILT_AffineKernel     SWATH_BUILT
#define SWATH_BUILT_FloorKernel      SWATH_BUILT
#define SWATH_BUILT_CeilKernel       SWATH_BUILT
#define SWATH_BUILT_TruncKernel      SWATH_BUILT
#define SWATH_BUILT_RoundKernel      SWATH_BUILT
#define SWATH_BUILT_SignKernel       SWATH_BUILT
#define SWATH_BUILT_ShrinkKernel     SWATH_BUILT
#define SWATH_BUILT_ClipKernel       SWATH_BUILT
#define SWATH_BUILT_ExpKernel        SWATH_BUILT
#define SWATH_BUILT_SinKernel        SWATH_BUILT
#define SWATH_BUILT_CosKernel        SWATH_BUILT
#define SWATH_BUILT_TanKernel        SWATH_BUILT
#define SWATH_BUILT_AsinKernel       SWATH_BUILT
#define SWATH_BUILT_AcosKernel       SWATH_BUILT
#define SWATH_BUILT_AtanKernel       SWATH_BUILT
#define SWATH_BUILT_SinhKernel       SWATH_BUILT
#define SWATH_BUILT_CoshKernel       SWATH_BUILT
#define SWATH_BUILT_AsinhKernel      SWATH_BUILT
#define SWATH_BUILT_AcoshKernel      SWATH_BUILT
#define SWATH_BUILT_AtanhKernel      SWATH_BUILT
#define SWATH_BUILT_LogKernel        SWATH_BUILT
#define SWATH_BUILT_Log2Kernel       SWATH_BUILT
#define SWATH_BUILT_Log10Kernel      SWATH_BUILT
#define SWATH_BUILT_Log1pKernel      SWATH_BUILT
#define SWATH_BUILT_Expm1Kernel      SWATH_BUILT
#define SWATH_BUILT_SoftplusKernel        SWATH_BUILT
#define SWATH_BUILT_HardSwishKernel       SWATH_BUILT
#define SWATH_BUILT_HardSigmoidKernel     SWATH_BUILT
#define SWATH_BUILT_GeluKernel            SWATH_BUILT
#define SWATH_BUILT_ErfKernel             SWATH_BUILT
#define SWATH_BUILT_CeluKernel            SWATH_BUILT
#define SWATH_BUILT_ThresholdedReluKernel SWATH_BUILT
#define SWATH_BUILT_SeluKernel            SWATH_BUILT
#define SWATH_BUILT_SoftsignKernel        SWATH_BUILT
#define SWATH_BUILT_EluKernel             SWATH_BUILT
#define SWATH_BUILT_CastInt8ToIntKernel   SWATH_BUILT
#define SWATH_BUILT_CastHalfToFloatKernel SWATH_BUILT
#define SWATH_BUILT_IsNaNKernel      SWATH_BUILT
#define SWATH_BUILT_RangeKernel      SWATH_BUILT
#define SWATH_BUILT_BitwiseNotIntKernel                  SWATH_BUILT
#define SWATH_BUILT_NegIntKernel                         SWATH_BUILT
#define SWATH_BUILT_AbsIntKernel                         SWATH_BUILT
#define SWATH_BUILT_SquareIntKernel                      SWATH_BUILT
#define SWATH_BUILT_SignIntKernel                        SWATH_BUILT
#define SWATH_BUILT_LogicalNotIntKernel                  SWATH_BUILT
#define SWATH_BUILT_AffineIntKernel                      SWATH_BUILT
// Lookups paste the whole name, so this row and CastHalfToFloatKernel are switched independently.
#define SWATH_BUILT_CastHalfToFloatFlushDenormalsKernel  SWATH_BUILT
#define SWATH_BUILT_CastFloatToHalfKernel                SWATH_BUILT
#define SWATH_BUILT_CastDoubleToFloatKernel              SWATH_BUILT
#define SWATH_BUILT_CastUInt64ToIntKernel                SWATH_BUILT
#define SWATH_BUILT_CastInt64ToIntKernel                 SWATH_BUILT
#define SWATH_BUILT_CastUInt32ToIntKernel                SWATH_BUILT
#define SWATH_BUILT_CastUInt16ToIntKernel                SWATH_BUILT
#define SWATH_BUILT_CastInt16ToIntKernel                 SWATH_BUILT
#define SWATH_BUILT_CastUInt8ToIntKernel                 SWATH_BUILT
#define SWATH_BUILT_CastBoolToIntKernel                  SWATH_BUILT
#define SWATH_BUILT_CastFloatToIntKernel                 SWATH_BUILT
#define SWATH_BUILT_CastIntToFloatKernel                 SWATH_BUILT
#define SWATH_BUILT_QuantizeToUInt8Kernel                SWATH_BUILT
#define SWATH_BUILT_DequantizeUInt8Kernel                SWATH_BUILT
#define SWATH_BUILT_IsInfKernel                          SWATH_BUILT
#define SWATH_BUILT_RangeIntKernel                       SWATH_BUILT
#define SWATH_BUILT_NoOpUIntKernel                       SWATH_BUILT
#define SWATH_BUILT_UnpackUInt32ToFloatPairKernel SWATH_BUILT
#define SWATH_BUILT_PackFloatPairToUInt32Kernel   SWATH_BUILT
// clang-format on

// SWATH_IF_BUILT(name)(tokens...) expands to the tokens when the row `name` is listed above and
// to nothing otherwise. A listed name expands to "~, 1", which moves 1 into second place.
#define SWATH_SECOND_(a, b, ...) b
// This extra level expands the row before SWATH_SECOND_ splits its arguments; called directly,
// SWATH_SECOND_ would take the row as one argument and pick 0 even for a listed name.
#define SWATH_SECOND(...) SWATH_SECOND_(__VA_ARGS__)
// AbsKernel gives ~, 1, 0, ~ and so 1; an unlisted name stays one token, which leaves 0 second.
// The last ~ keeps the variadic part of SWATH_SECOND_ non-empty in that case.
#define SWATH_IS_BUILT(name) SWATH_SECOND(SWATH_BUILT_##name, 0, ~)
#define SWATH_CAT_(a, b) a##b
// Operands of ## are not expanded, so this level reduces SWATH_IS_BUILT(name) to its digit before
// the paste.
#define SWATH_CAT(a, b) SWATH_CAT_(a, b)
// Yields just a macro name, which the caller's second parentheses then invoke:
// SWATH_IF_BUILT(AbsKernel)(x) becomes SWATH_IF_BUILT_1(x), then x.
#define SWATH_IF_BUILT(name) SWATH_CAT(SWATH_IF_BUILT_, SWATH_IS_BUILT(name))
// Variadic, so that tokens with top-level commas pass through whole.
#define SWATH_IF_BUILT_1(...) __VA_ARGS__
// The dropped tokens are never compiled, so they may name things that do not exist, but their
// parentheses must still balance.
#define SWATH_IF_BUILT_0(...)
