#pragma once

// How a piece of news reads: done, a warning, bad, plain information or neutral. The kit
// turns a tone into a pair of theme colours; core only decides which tone a state has.
enum class Tone { good, warn, bad, info, mute };
