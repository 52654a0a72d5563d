# shellcheck shell=bash disable=SC2034  # the places are for the scripts that source this
# Places on orba1's screen for pc98run scripts, shared by the end-to-end tests that source it:
# the main menu's quit region, the buttons of the yes/no question, and the calculator's keys
# (the calculator drawn at 176,93).

quit_region='490 280'
yes='550 278'
no='600 278'
declare -A calc_key=([1]='188 102' [2]='212 102' [3]='240 104' [4]='187 128' [5]='215 128'
                     [6]='240 128' [7]='186 153' [8]='214 155' [9]='238 151' [0]='263 154')
calc_enter='298 150'

# The script lines that type an amount on the calculator, then enter.
type_amount() {
  local digits=$1 i
  for ((i = 0; i < ${#digits}; i++)); do printf 'click %s\nwait 20\n' "${calc_key[${digits:i:1}]}"; done
  printf 'click %s\n' "$calc_enter"
}
