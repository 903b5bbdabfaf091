-- On top of ebsplit.sql: the split of the stay ends in exact half cents. The first period (to
-- check-in + 2, 3 nights) takes 12.5 %, the second (4 nights) 2 %; adults at the hotel price
-- 499.50 make the bases 999 (501: 2 x 499.50), 1299 (502: + the first extra bed at its sale
-- price 300.00), 1099 (503: + the child 100.00) and 1499 (504: + both extra beds). Each base
-- loses base x (12.5 x 3 + 2 x 4) / 700 = base x 0.065, a half cent that rounds up once, when the
-- price is stored (the two shares rounded each, 999 x 37.5 / 700 = 53.52 and 999 x 8 / 700 =
-- 11.42, would make 501 935.06):
--   501 1000.00 - 64.935 = 935.065 -> 935.07;  502 1300.00 - 84.435 = 1215.565 -> 1215.57;
--   503 1100.00 - 71.435 = 1028.565 -> 1028.57; 504 1500.00 - 97.435 = 1402.565 -> 1402.57.
update CatPriceP set HotSaleAdl = 499.50;
update PasEBPer set PasEBPer = 12.5 where RecID = 11;
update PasEBPer set PasEBPer = 2 where RecID = 12;
