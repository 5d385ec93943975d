/*
 * Defines the single settings record shared by the whole catalogue program.
 */
#include "catalog/ui/beall.h"

TBeall Beall;
