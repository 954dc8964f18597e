// Symbol export markers for the stand-in host's libraries.
//
// Each library defines its NUMTBX_BUILDING_* macro while it is compiled; every
// other module sees the declarations as imports.
#pragma once

#if defined(_WIN32)
#  define NUMTBX_DLL_EXPORT __declspec(dllexport)
#  define NUMTBX_DLL_IMPORT __declspec(dllimport)
#else
#  define NUMTBX_DLL_EXPORT __attribute__((visibility("default")))
#  define NUMTBX_DLL_IMPORT __attribute__((visibility("default")))
#endif

#if defined(NUMTBX_STATIC_HOST)
#  define NUMTBX_MX_API
#  define NUMTBX_MEX_API
#else
#  if defined(NUMTBX_BUILDING_MX)
#    define NUMTBX_MX_API NUMTBX_DLL_EXPORT
#  else
#    define NUMTBX_MX_API NUMTBX_DLL_IMPORT
#  endif
#  if defined(NUMTBX_BUILDING_MEX)
#    define NUMTBX_MEX_API NUMTBX_DLL_EXPORT
#  else
#    define NUMTBX_MEX_API NUMTBX_DLL_IMPORT
#  endif
#endif
