#pragma once

#include <QString>

// Per-user preparation after each successful login: creates the user's
// folder and gives the user a history database copied from the template
// RecordDataFile, unless the user already has one (it is never
// overwritten). Returns whether the user's database exists afterwards; a
// missing template only makes that false.
bool PrepareUserData(const QString& userId);
