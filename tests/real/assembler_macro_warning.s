# A warning inside a macro, which the assembler follows with the line
# that invoked it: "Info: macro invoked from here".
.macro check
.warning "inside the macro"
.endm
check
