/*
 * Holds one string constant that the tests compare against a saved file's whole contents. Any
 * change in key order, line ending, section name or default value therefore shows up as a mismatch
 * rather than passing unnoticed.
 */
#pragma once
// Options.ini as Clipmint Legacy writes it after a first start, byte for byte: pinned by the settings
// tests and the window's.
namespace legacytest {

// The lines end in CR LF, and the [GIF] keys stand in the order the save writes them. Version and
// MaxFrameCountAsk are absent although loading gives them defaults, and WM= stays empty because no
// watermark picture was kept.
inline constexpr const char* kFirstStartOptionsFile = "[GIF]\r\n"
                                                      "Scale=20\r\n"
                                                      "Width=200\r\n"
                                                      "Height=100\r\n"
                                                      "Stretch=1\r\n"
                                                      "MarginX=0\r\n"
                                                      "MarginY=0\r\n"
                                                      "Speed=100\r\n"
                                                      "FrameCount=3\r\n"
                                                      "Color=4\r\n"
                                                      "Quality=70\r\n"
                                                      "Loop=1\r\n"
                                                      "WMPosX=0\r\n"
                                                      "WMPosY=0\r\n"
                                                      "WM=\r\n"
                                                      "[LANGUAGE]\r\n"
                                                      "Default=English\r\n";

} // namespace legacytest
