-- Two more rules beside rule 1 (earlybooking.sql), neither of which INVIA takes: rule 2 has
-- the highest RecID (20 %, any package), which a latest-rule switch would prefer, but a rule for
-- the package ranks above one for any; rule 3 (30 %) names the line's board AI, which would rank
-- it first if boards counted, but it was created before rule 1. Prices as in earlybooking.sql.
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, HolPackGrp,
                   CrtDate) values
  (2, 'RU', 'RU', 'OP1', 'OP1', '', null, '2029-12-20'),
  (3, 'RU', 'RU', 'OP1', 'OP1', 'PK01', null, '2029-11-01');
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (21, 2, '2030-01-01', '2030-01-31', '2030-02-01', '2030-03-31', null, null, '1111111', 20, 0),
  (31, 3, '2030-01-01', '2030-01-31', '2030-02-01', '2030-03-31', null, null, '1111111', 30, 0);
insert into PasEBHot (PasEBID, Hotel, Room, Board) values
  (2, 'ABC1', '', ''), (3, 'ABC1', '', 'AI');
