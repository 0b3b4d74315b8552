// Fixed chains of products and squarings, on either field arithmetic F:
// the same sequence of operations for every input.
#ifndef VORNCRYPT_FIELD_CHAINS_H
#define VORNCRYPT_FIELD_CHAINS_H

namespace vorncrypt {

// a^(2^n).
template <class F>
typename F::Element FieldSquareTimes(typename F::Element a, int n) {
    for (int i = 0; i < n; ++i) a = F::Square(a);
    return a;
}

// 1/a = a^(2^255 - 2), and 0 for 0, by Itoh and Tsujii: with
// a_k = a^(2^k - 1), a_(i+j) = a_i^(2^j) a_j climbs 1, 2, 3, 6, 7, 14, ...,
// 127, 254 in 253 squarings and 13 products; one more squaring ends it.
// power(x, k) gives x^(2^k): a chain of squarings, or, for the long runs,
// a linear map worked out once.
template <class F, class Power>
typename F::Element FieldInvertWith(const typename F::Element& a, Power power) {
    typename F::Element p = a;  // a_1
    int k = 1;
    while (k < 127) {
        p = F::Multiply(power(p, k), p);   // a_(2k)
        p = F::Multiply(F::Square(p), a);  // a_(2k+1)
        k = 2 * k + 1;
    }
    p = F::Multiply(power(p, 127), p);  // a_254
    return F::Square(p);
}

template <class F>
typename F::Element FieldInvert(const typename F::Element& a) {
    return FieldInvertWith<F>(
        a, [](const typename F::Element& x, int k) { return FieldSquareTimes<F>(x, k); });
}

// a[i] := a[i]^(2^15), n elements squared together: the Frobenius map of
// GF(2^255) over the subfield GF(2^15), over which the curve is defined.
template <class F, int n>
void FieldFrobeniusTogether(typename F::Element (&a)[n]) {
    for (int i = 0; i < 15; ++i) {
        typename F::Element before[n];
        for (int k = 0; k < n; ++k) before[k] = a[k];
        F::template MultiplyTogether<n>(a, before, before);
    }
}

}  // namespace vorncrypt

#endif
