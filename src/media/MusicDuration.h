#pragma once

#include <QString>

// Length of a music file in milliseconds, read from its headers: WAV (RIFF),
// Ogg Vorbis and Opus, MP3 (Xing/Info or VBRI header, else constant bit
// rate), FLAC. Reading the headers costs a few small reads per file, so a
// folder of hundreds of files is measured in a fraction of a second and
// without a media pipeline per file. Returns -1 when the file is of none of
// these kinds or its headers do not add up; safe to call from any thread.
qint64 ReadMusicDuration(const QString& fileName);

// The "时长" text: minutes ":" seconds, or hours ":" minutes ":" seconds from
// one hour on; every number with at least two digits. Negative reads as 0.
QString MusicDurationText(qint64 ms);
