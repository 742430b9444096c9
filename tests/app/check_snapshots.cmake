# Runs demo_snapshots on a key script and checks the pictures it writes: the character on
# white at the first frame, a different pose after walking, and the punch and the kick
# reaching forward (to the left of the window) at the frames where their strikes are keyed.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} ${DATA} ${OUT} @start 1=1 =7 @walk 0=1 2=1 =18 @punch =30 3=1 =20 @kick
                        =40 @still U=10 @up D=20 @down
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "demo_snapshots failed: ${status}")
endif()

# Leftmost ink in the rows (-1 when there is none).
function(leftmost name y0 y1 result)
  execute_process(COMMAND ${PROBE} ink ${OUT}/${name}.png 0 ${y0} 511 ${y1} OUTPUT_VARIABLE ink)
  string(REPLACE " " ";" ink "${ink}")
  list(GET ink 1 x)
  set(${result} ${x} PARENT_SCOPE)
endfunction()

foreach(name start walk punch kick)
  execute_process(COMMAND ${PROBE} ink ${OUT}/${name}.png OUTPUT_VARIABLE ink RESULT_VARIABLE status)
  string(REPLACE " " ";" ink "${ink}")
  list(GET ink 0 count)
  if(NOT status EQUAL 0 OR count LESS 5000)
    message(FATAL_ERROR "${name}.png: no character (${count} pixels that are not white)")
  endif()
  execute_process(COMMAND ${PROBE} colour ${OUT}/${name}.png 5 5 OUTPUT_VARIABLE corner)
  if(NOT corner STREQUAL "255 255 255\n")
    message(FATAL_ERROR "${name}.png: background ${corner}, expected white")
  endif()
endforeach()
execute_process(COMMAND ${PROBE} diff ${OUT}/start.png ${OUT}/walk.png OUTPUT_VARIABLE changed)
if(changed LESS 300)
  message(FATAL_ERROR "the walk changed only ${changed} pixels in eight frames")
endif()

# How far the character reaches forward (left) of where it stands, in the rows of the
# striking arm (shoulder height) and of the kicking leg (hip height). The punch reaches out
# with the arm only, the kick with the leg only.
leftmost(start 150 210 standArms)
leftmost(start 220 300 standLegs)
foreach(name punch kick)
  leftmost(${name} 150 210 x)
  math(EXPR ${name}Arm "${standArms} - ${x}")
  leftmost(${name} 220 300 x)
  math(EXPR ${name}Leg "${standLegs} - ${x}")
endforeach()
message(STATUS "reach forward: punch arm ${punchArm} leg ${punchLeg}, kick arm ${kickArm} leg ${kickLeg}")
if(punchArm LESS 100 OR NOT punchLeg LESS 40)
  message(FATAL_ERROR "the punch frame does not show a straight punch")
endif()
if(kickLeg LESS 100 OR NOT kickArm LESS 80)
  message(FATAL_ERROR "the kick frame does not show a kick")
endif()

# Arrow keys on the still character: the camera 100 units away with a 40-degree field of
# view over 512 pixels makes 0.5 units 256 / (100 tan 20 deg) / 2 = 3.5167 pixels, so
# 10 frames up are 35.2 pixels and 20 frames down 70.3 pixels (give or take a pixel for
# the limbs a few units off the body's plane).
execute_process(COMMAND ${PROBE} shift ${OUT}/still.png ${OUT}/up.png OUTPUT_VARIABLE up)
execute_process(COMMAND ${PROBE} shift ${OUT}/up.png ${OUT}/down.png OUTPUT_VARIABLE down)
string(STRIP "${up}" up)
string(STRIP "${down}" down)
message(STATUS "10 frames up: ${up} px, 20 frames down: ${down} px")
if(up LESS 34 OR up GREATER 36)
  message(FATAL_ERROR "10 frames of the up arrow moved the character ${up} pixels, expected 35")
endif()
if(down LESS -72 OR down GREATER -69)
  message(FATAL_ERROR "20 frames of the down arrow moved the character ${down} pixels, expected -70")
endif()
