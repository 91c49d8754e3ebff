#pragma once
// The texts and flags in which the models of the T610 family differ inside the family's shared
// routines: one constant record per model, read where the routine differs. The T610's record keeps
// the T610's own behaviour.

struct FamilyRows {
  // Phone information: the WCDMA UE's identity query, and the item of the dialled-number result.
  const char* ueInfoQuery;
  const char* dialedNumberItem;
  // The GSM signalling condition that the release by the base station polls.
  const char* releaseConditionQuery;
};

// The models' rows (FamilyRows.cpp).
const FamilyRows& t610Rows();
const FamilyRows& t620Rows();
