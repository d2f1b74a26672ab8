// The shader texts the game's effects assemble, with their tabs and spacing, for the tests of
// the device and of the graphics layer.
#pragma once

// Shader assembly in vertex and pixel pairs: each vertex text passes the position through and
// writes the texture coordinates its pixel text reads.
inline constexpr char kRuleVertex[] = "vs.1.0\t\t\t\t\t\t\nmov\toPos, v0\t\t\t\nmov\toT0 , v1\t\t\t\nmov\toT1 , v1\t\t\t\n\n";
// Output alpha is 1 - saturate(2 * c0.a - t1.a): c0.a of 0 gives 1, 0.5 gives t1.a itself, and 1
// gives 0.
inline constexpr char kRulePixel[] =
    "ps.1.0\t\t\t\t\t\t\t\ntex\t\tt0\t\t\t\t\t\ntex\t\tt1\t\t\t\t\t\nsub\t\tr1.a , c0 , t1\t\t\nadd_sat\tr1.a , r1 , c0\t\t\n"
    "mov\t\tr0.rgb , t0\t\t\t\n+ mov\t\tr0.a , 1-r1\t\t\t\n\n";
// Offsets one coordinate by c0 to c3, then clamps each result between c4 and c5.
inline constexpr char kBlurVertex[] =
    "vs.1.0\t\t\t\t\nmov oPos, v0\t\t\nadd r0, v1, c0\t\t\nadd r1, v1, c1\t\t\nadd r2, v1, c2\t\t\nadd r3, v1, c3\t\t\n"
    "max r0, r0 , c4\t\nmax r1, r1 , c4\t\nmax r2, r2 , c4\t\nmax r3, r3 , c4\t\nmin oT0, r0 , c5\t\nmin oT1, r1 , c5\t\n"
    "min oT2, r2 , c5\t\nmin oT3, r3 , c5\t\n\n";
// Sums four samples weighted by c0 to c3; weights adding up to 1 keep the brightness.
inline constexpr char kBlurPixel[] =
    "ps.1.0\t\t\t\t\t\ntex t0\t\t\t\t\t\ntex t1\t\t\t\t\t\ntex t2\t\t\t\t\t\ntex t3\t\t\t\t\t\nmul r0 , t0 , c0\t\t\n"
    "mad r0 , t1 , c1 , r0\t\nmad r0 , t2 , c2 , r0\t\nmad r0 , t3 , c3 , r0\t\n\n";
inline constexpr char kNoiseVertex[] = "vs.1.0\t\t\t\t\t\nmov\toPos, v0\t\t\nmov\toT0 , v1\t\t\nmov\toT1 , v2\t\t\n\n";
// The second texture, expanded to -1..1 and scaled by c0, shifts the coordinate for the read after
// phase. A component above c1 becomes c1 - c3, then a negative one becomes c2.
inline constexpr char kNoisePixel[] =
    "ps.1.4\t\t\t\t\t\t\t\t\t\ntexcrd\t\tr0.rgb , t0.xyz\t\t\t\t\ntexld\t\tr1 , t1\t\t\t\t\t\t\n"
    "mad\t\tr1.rgb , c0 , r1_bx2 , r0\t\nsub\t\tr0.rgb , c1 , r1\t\t\t\nsub\t\tr2.rgb , c1 , c3\t\t\t\n"
    "cmp\t\tr1.rgb , r0 , r1 , r2\t\t\ncmp\t\tr1.rgb , r1 , r1 , c2\t\t\nphase\t\t\t\t\t\t\t\t\t\n"
    "texld\t\tr0 , r1\t\t\t\t\t\t\n\n";
