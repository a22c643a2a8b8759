// The Japanese refusal messages of the data-access classes, as MS932 bytes.
#pragma once

namespace Qmsy::DB::detail {

// "引数が不正です。" (the argument is invalid).
inline constexpr char INVALID_ARGUMENT[] =
    "\x88\xf8\x90\x94\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7\x81\x42";
// "2つ以上のデータを取得しました" (two or more rows were read).
inline constexpr char MORE_THAN_ONE_ROW[] =
    "\x32\x82\xc2\x88\xc8\x8f\xe3\x82\xcc\x83\x66\x81\x5b\x83\x5e\x82\xf0\x8e\xe6\x93\xbe\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd";

}  // namespace Qmsy::DB::detail
