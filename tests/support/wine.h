#pragma once
// Whether this Windows suite runs under wine, for the few cases whose Windows behaviour wine
// does not give (each says why in its skip). False on Windows itself and on Linux.
bool runningUnderWine();
