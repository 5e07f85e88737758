cmake_minimum_required(VERSION 3.25)
# cmake -DLIBRARY=... -DOBJDUMP=... -P CheckStackAlignment.cmake
# The host keeps the stack aligned to 4 bytes only. Fails when a function of
# LIBRARY makes an SSE access that needs 16-byte alignment (movaps, movapd,
# movdqa, the non-temporal stores, packed arithmetic on a memory operand)
# relative to esp or ebp, unless the function aligns its own stack
# ("and $-16,%esp" or a wider mask).
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -C ${LIBRARY}
                OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()

# Only three kinds of line matter: a function's first line, a realignment of
# esp, and an instruction with a memory operand based on esp or ebp.
string(REGEX MATCHALL
  "\n[0-9a-f]+ <[^\n]*>:|\tand +\\$0xf+[0-9a-f]0,%esp|\t[a-z][a-z0-9]* +[^\n]*\\(%e[sb]p[^\n]*"
  items "${dump}")

# Packed SSE instructions whose legacy encoding faults on a memory operand
# that is not 16-byte aligned; the unaligned and 64-bit forms are left out.
set(aligned_moves "movaps|movapd|movdqa|movntps|movntpd|movntdq|movntdqa")
set(packed "[a-z0-9]*(ps|pd)")
set(integer_packed "p[a-z0-9]+")
set(not_aligned "movups|movupd|movdqu|lddqu|movlps|movhps|movlpd|movhpd|movq|movd|movsd|movss|movmskps|movmskpd|cvtps2pd|cvtdq2pd|cvtpi2ps|cvtpi2pd|pextr[bwdq]|pinsr[bwdq]|pmov[sz]x[a-z]+|push|pushl|pop|popl|prefetch[a-z0-9]*")

set(function "")
set(realigns FALSE)
set(found "")
set(faults "")
macro(close_function)
  if(NOT found STREQUAL "" AND NOT realigns)
    string(APPEND faults "\n  ${function}:${found}")
  endif()
endmacro()
foreach(item IN LISTS items)
  if(item MATCHES "^\n[0-9a-f]+ <(.*)>:$")
    close_function()
    set(function "${CMAKE_MATCH_1}")
    set(realigns FALSE)
    set(found "")
  elseif(item MATCHES "^\tand ")
    set(realigns TRUE)
  elseif(item MATCHES "^\t([a-z][a-z0-9]*) +(.*)$")
    set(mnemonic "${CMAKE_MATCH_1}")
    set(operands "${CMAKE_MATCH_2}")
    if(mnemonic MATCHES "^(${not_aligned})$")
      continue()
    endif()
    if(mnemonic MATCHES "^(${aligned_moves})$" OR
       (operands MATCHES "%xmm" AND (mnemonic MATCHES "^${packed}$" OR mnemonic MATCHES "^${integer_packed}$")))
      string(APPEND found " ${mnemonic} ${operands};")
    endif()
  endif()
endforeach()
close_function()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "${LIBRARY}: aligned SSE access to the stack in a function that does not align "
                      "its own stack (the host's stack is aligned to 4 bytes only):${faults}")
endif()
