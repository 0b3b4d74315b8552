// Independent products worked together. The curve's algorithms hand the
// field the products of a step that do not wait on each other, so that a
// field with wide registers (field/avx512.h) can do them in one pass; every
// other field derives from OneByOne and does them one after another, so
// the curve is written once for all.
//
// MultiplyTogether<kSquares>(r, a, b): r[i] := a[i] b[i] for i < n; the last
// kSquares are squares, given with b[i] = a[i], which a field may take as
// the cheaper squaring. No output may be an input.
#ifndef VORNCRYPT_FIELD_TOGETHER_H
#define VORNCRYPT_FIELD_TOGETHER_H

namespace vorncrypt {

template <class F>
struct OneByOne {
    template <int kSquares, class E, int n>
    static void MultiplyTogether(E (&r)[n], const E (&a)[n], const E (&b)[n]) {
        static_assert(kSquares <= n, "more squares than products");
        for (int i = 0; i < n - kSquares; ++i) r[i] = F::Multiply(a[i], b[i]);
        for (int i = n - kSquares; i < n; ++i) r[i] = F::Square(a[i]);
    }
};

}  // namespace vorncrypt

#endif
