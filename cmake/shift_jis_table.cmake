# Makes the table the tool decodes Shift_JIS disk names with, and the
# message generator encodes its texts with (tool/shift_jis_table.h, kept in
# the repository): for every two-byte code of code page 932 (lead 0x81-0x9F
# or 0xE0-0xFC, trail 0x40-0xFC), the Unicode character it stands for, or 0
# where it stands for none the tool shows. The characters come from iconv,
# so no table is typed in by hand; no build runs this.
# Remake the table:
#   cmake -DOUTPUT=tool/shift_jis_table.h -DSCRATCH=/tmp -P cmake/shift_jis_table.cmake
# Check it against this host's iconv (the test shift_jis_table):
#   cmake -DCHECK=tool/shift_jis_table.h -DSCRATCH=dir -P cmake/shift_jis_table.cmake
# prints "SKIP: ..." and changes nothing where iconv has no code page 932.
if(DEFINED CHECK)
  set(OUTPUT "${SCRATCH}/shift_jis_table.h")
endif()
find_program(ICONV iconv)
if(NOT ICONV)
  message("SKIP: no iconv program on this host")
  return()
endif()
execute_process(COMMAND "${ICONV}" -f CP932 -t UTF-8 INPUT_FILE "${CMAKE_CURRENT_LIST_FILE}"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE no_cp932)
if(no_cp932)
  message("SKIP: this host's iconv has no code page 932 (CP932)")
  return()
endif()

# Every code on a line of its own. iconv -c drops what it cannot convert,
# so each line of its answer holds one character, or none for a code that
# stands for nothing.
set(codes "")
set(leads "")
foreach(lead RANGE 129 159)
  list(APPEND leads ${lead})
endforeach()
foreach(lead RANGE 224 252)
  list(APPEND leads ${lead})
endforeach()
foreach(lead IN LISTS leads)
  foreach(trail RANGE 64 252)
    string(ASCII ${lead} ${trail} 10 code)
    string(APPEND codes "${code}")
  endforeach()
endforeach()
file(WRITE "${SCRATCH}/shift_jis_codes.txt" "${codes}")
execute_process(COMMAND "${ICONV}" -c -f CP932 -t UTF-32LE "${SCRATCH}/shift_jis_codes.txt"
                OUTPUT_FILE "${SCRATCH}/shift_jis_codes.utf32")
file(READ "${SCRATCH}/shift_jis_codes.utf32" hex HEX)
string(REGEX MATCHALL "........" units "${hex}")

# A line holds a character the tool shows when it is one character of the
# Basic Multilingual Plane past Latin-1's controls that is not a half-width
# katakana (iconv gives one for a code whose lead byte it passed over) and
# not of the private use area (the user-defined codes).
set(body "")
set(entries 0)
set(line "")
set(count 0)
foreach(unit IN LISTS units)
  if(unit STREQUAL "0a000000")
    set(value 0)
    if(count EQUAL 1)
      string(SUBSTRING "${line}" 6 2 b3)
      string(SUBSTRING "${line}" 4 2 b2)
      string(SUBSTRING "${line}" 2 2 b1)
      string(SUBSTRING "${line}" 0 2 b0)
      math(EXPR cp "0x${b3}${b2}${b1}${b0}")
      if(cp GREATER_EQUAL 160 AND cp LESS 65536
         AND NOT (cp GREATER_EQUAL 65377 AND cp LESS_EQUAL 65439)
         AND NOT (cp GREATER_EQUAL 57344 AND cp LESS_EQUAL 63743))
        set(value ${cp})
      endif()
    endif()
    math(EXPR column "${entries} % 12")
    if(column EQUAL 0)
      string(APPEND body "\n   ")
    endif()
    string(APPEND body " ${value},")
    math(EXPR entries "${entries} + 1")
    set(line "")
    set(count 0)
  else()
    set(line "${unit}")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(NOT entries EQUAL 11340)
  message(FATAL_ERROR "iconv gave ${entries} of the 11340 codes of code page 932")
endif()

set(header "// Made by cmake/shift_jis_table.cmake with iconv: do not edit.\n")
string(APPEND header "// The Unicode character of each two-byte code of code page 932, 0 for none\n")
string(APPEND header "// shown; the test shift_jis_table checks it against iconv.\n")
string(APPEND header "#ifndef D88CUT_TOOL_SHIFT_JIS_TABLE_H\n#define D88CUT_TOOL_SHIFT_JIS_TABLE_H\n\n")
string(APPEND header "// Index: (lead - 0x81, or lead - 0xE0 + 31) * 189 + trail - 0x40.\n")
string(APPEND header "// clang-format off\n")
string(APPEND header "constexpr unsigned short kShiftJisTable[11340] = {${body}\n};\n")
string(APPEND header "// clang-format on\n\n")
string(APPEND header "#endif  // D88CUT_TOOL_SHIFT_JIS_TABLE_H\n")
file(WRITE "${OUTPUT}" "${header}")
if(DEFINED CHECK)
  file(READ "${CHECK}" committed)
  if(NOT committed STREQUAL header)
    message(FATAL_ERROR "${CHECK} differs from iconv's code page 932: remake it "
                        "(cmake -DOUTPUT=${CHECK} -DSCRATCH=/tmp -P ${CMAKE_CURRENT_LIST_FILE})")
  endif()
  message("${CHECK}: the same as iconv's code page 932")
endif()
