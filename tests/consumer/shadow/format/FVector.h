// A program's own header of the same name as one of vrk's: vrk's headers must never take it.
#error "the program's own format/FVector.h was taken for vrk's"
