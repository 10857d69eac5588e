// The product's precompiled header (zelk_pch) is made for this file.
