/*
 * The function-local static is built on the first call; later calls return the same object.
 */
#include "bench/members/MembersSchool.h"

ConnectedSchool& membersSchool()
{
    static ConnectedSchool school(LargeSchoolSize{}, 31);
    return school;
}
